// SCNLIST --diff --svg, rendered by a real SVG renderer: a moved record's
// arrow is seen from its old place to its new one, and the colour of its
// section is at both ends; the title counts every change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "builders/scenery_builder.h"
#include "checkers/xml_check.h"
#include "tests/lister/svg_png.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The number in attribute `name` of the first element at or after `from`.
double attributeAfter(const std::string& svg, std::size_t from, const std::string& name) {
  std::size_t value = svg.find(" " + name + "=\"", from);
  if (value == std::string::npos) throw std::runtime_error("no attribute " + name);
  return std::stod(svg.substr(value + name.size() + 3));
}

// Green over red and blue: the Objects section's fill, its ink, or its
// fill faded towards white.
bool isObjectsGreen(Rgba p) {
  return p.g > p.r + 25 && p.g > p.b + 25;
}

bool greenNear(const PngImage& image, double x, double y) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (isObjectsGreen(
              image.at(static_cast<std::uint32_t>(x + dx), static_cast<std::uint32_t>(y + dy))))
        return true;
  return false;
}

SceneryBuilder base() {
  SceneryBuilder builder;
  builder.description("Town").centre(at(16410, 16410));
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(16420, 16420)));
  return builder;
}

TEST(DiffMap, ShowsTheMoveFromTheOldPlaceToTheNew) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (tools/test.sh installs it)";
  ScopedTempDir dir;
  SceneryBuilder old = base(), now = base();
  old.add(SectionKind::Objects, {object(2, at(16400, 16400)), object(40, at(16405, 16430))});
  now.add(SectionKind::Objects, {object(2, at(16430, 16408)), object(7, at(16402, 16425))});
  writeFile(dir / "OLD.SC1", old.build());
  writeFile(dir / "NEW.SC1", now.build());
  std::string command = "cd " + shellQuoted(dir.path().string()) + " && { " +
                        shellQuoted(SCNLIST_PATH) +
                        " --diff --svg OLD NEW >map.svg; test $? -eq 1; } && rsvg-convert map.svg "
                        "-o map.png";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string svg = readText(dir / "map.svg");
  ASSERT_EQ(checkers::xmlWellFormednessError(svg), "");
  EXPECT_NE(svg.find(">Changes from OLD.SC1: 1 moved, 0 reordered, 1 removed, 1 added; the "
                     "header unchanged</text>"),
            std::string::npos);
  std::string error;
  std::optional<PngImage> image = readPng((dir / "map.png").string(), error);
  ASSERT_TRUE(image) << error;

  // The arrow's shaft runs from the old place towards the new one.
  std::size_t moves = svg.find("<g id=\"moves\">");
  ASSERT_NE(moves, std::string::npos);
  std::size_t line = svg.find("<line", moves);
  double x1 = attributeAfter(svg, line, "x1"), y1 = attributeAfter(svg, line, "y1");
  double x2 = attributeAfter(svg, line, "x2"), y2 = attributeAfter(svg, line, "y2");
  // Where the map draws the record now.
  std::size_t title = svg.find("<title>Objects 1: ");
  ASSERT_NE(title, std::string::npos);
  std::size_t use = svg.rfind("<use", title);
  double newX = attributeAfter(svg, use, "x"), newY = attributeAfter(svg, use, "y");
  EXPECT_GT(newX - x1, 300) << "the move of 30 units to the right is drawn long";

  EXPECT_TRUE(greenNear(*image, x1, y1)) << "at the old place";
  EXPECT_TRUE(greenNear(*image, (x1 + x2) / 2, (y1 + y2) / 2)) << "along the arrow";
  EXPECT_TRUE(greenNear(*image, x2, y2)) << "at the arrow's head";
  EXPECT_TRUE(greenNear(*image, newX, newY)) << "at the new place";
  // Between the arrow and the record under it: the background, so that
  // the arrow is a line and not a smear.
  Rgba off = image->at(static_cast<std::uint32_t>((x1 + x2) / 2),
                       static_cast<std::uint32_t>((y1 + y2) / 2 + 20));
  EXPECT_FALSE(isObjectsGreen(off));
}

}  // namespace
}  // namespace scenery::testing
