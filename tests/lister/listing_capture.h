// Runs the lister in-process on a scenery file built by a test and captures
// what it writes to its listing and message streams.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "builders/scenery_builder.h"
#include "lister/scenery_lister.h"
#include "scenery/layout.h"

namespace lister::testing {

struct Listed {
  int status = -1;
  std::string out;  // the listing
  std::string err;  // the messages
};

// Lists `fileName` as named, from the current directory.
Listed listNamed(const char* fileName, DescriptionBytes description = DescriptionBytes::Exact);

// Writes `file` as TEST.SC1 in a fresh temporary directory and lists it
// from there, so the listing starts with "\nFile: TEST.SC1 : ".
Listed listFile(const scenery::testing::ByteVector& file,
                DescriptionBytes description = DescriptionBytes::Exact);

// The lines a listing holds for one section, between its title and its
// separator; empty when the listing lacks the section's frame.
std::string sectionLines(const std::string& listing, scenery::SectionKind section);

// What `write` writes to a stream, and what it returns.
struct Written {
  int status = -1;
  std::string text;
};
Written capture(const std::function<int(std::FILE*)>& write);

// The separator line that closes every section.
extern const std::string kSeparator;

}  // namespace lister::testing
