#pragma once
// The compiled pieces of a PageTemplate; only the template's own files see the engine.

#include <kainjow/mustache.hpp>

#include <string>
#include <vector>

#include "pagetemplate.h"

namespace webpage {

struct PageTemplate::Segment {
    Part part = Part::Page;
    kainjow::mustache::mustache compiled{std::string()};
    std::vector<std::string> names; // every name the piece uses, once each
    // Where the piece begins, for a message about what it renders.
    QString file;
    int line = 1;
    int column = 1;
};

} // namespace webpage
