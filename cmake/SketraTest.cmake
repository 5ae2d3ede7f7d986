# sketra_add_test(NAME <name> [SOURCES <files...>] [LIBS <targets...>] [TARGET <executable>]
#                 [ARGS <arguments...>] [ENVIRONMENT <VAR=value...>] [BUS | WINDOW_MANAGER])
# A test of an executable of its own (SOURCES, LIBS: a QtTest program with tests/common on its
# include path), or of one that is built already (TARGET: some of its cases again in another
# setting, a fuzz target over its corpus). ARGS follow the program on its command line.
# Every test runs on the offscreen platform in the C locale, with the global network database
# pointed at a file that does not exist; BUS runs it under a private session bus, WINDOW_MANAGER
# on a virtual display with a real window manager (tests/common/under-window-manager.sh) instead
# of offscreen.
# ENVIRONMENT adds to that environment.
function(sketra_add_test)
  cmake_parse_arguments(T "BUS;WINDOW_MANAGER" "NAME;TARGET" "SOURCES;LIBS;ARGS;ENVIRONMENT" ${ARGN})
  set(program ${T_TARGET})
  if(NOT program)
    set(program ${T_NAME})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    target_compile_definitions(${T_NAME} PRIVATE
      SKETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      SKETRA_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  endif()
  set(environment QTEST_DISABLE_STACK_TRACE=1 ZERVO_DATABASE=${PROJECT_BINARY_DIR}/tests/no-such-default.db
      # The programs speak the user's language: a test sees their own English texts whatever the
      # locale of the shell that runs it, unless it names a locale of its own.
      LANG=C.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=)
  if(T_BUS)
    add_test(NAME ${T_NAME}
      COMMAND dbus-run-session --config-file=${PROJECT_BINARY_DIR}/tests/session-bus.conf --
              $<TARGET_FILE:${program}> ${T_ARGS})
  elseif(T_WINDOW_MANAGER)
    add_test(NAME ${T_NAME}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/common/under-window-manager.sh $<TARGET_FILE:${program}> ${T_ARGS})
  else()
    add_test(NAME ${T_NAME} COMMAND ${program} ${T_ARGS})
  endif()
  if(NOT T_WINDOW_MANAGER)
    list(PREPEND environment QT_QPA_PLATFORM=offscreen)
  endif()
  list(APPEND environment ${T_ENVIRONMENT})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
endfunction()
