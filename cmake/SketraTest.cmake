# sketra_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [BUS])
# Every test runs on the offscreen platform; BUS runs it under a private session bus.
function(sketra_add_test)
  cmake_parse_arguments(T "BUS" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${T_NAME} PRIVATE
    SKETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SKETRA_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  if(T_BUS)
    add_test(NAME ${T_NAME}
      COMMAND dbus-run-session --config-file=${PROJECT_BINARY_DIR}/tests/session-bus.conf -- $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_TRACE=1;ZERVO_DATABASE=${PROJECT_BINARY_DIR}/tests/no-such-default.db"
    TIMEOUT 600)
endfunction()
