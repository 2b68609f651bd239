// The map SCNLIST --svg draws: well-formed XML for every file, damaged
// ones included, with a hover title for every record read; the description
// escaped; and, rendered by a real SVG renderer, the group's rectangle where
// its corners are, with background around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "checkers/xml_check.h"
#include "lister/svg_scenery.h"
#include "tests/lister/svg_png.h"
#include "tests/support/captured_stream.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

// The status starts at -1, a value no test expects, so a status that was never set cannot pass for
// 0 or 1.
struct Drawn {
  int status = -1;
  std::string svg;
  std::string err;
};

// Draws the file's map in this process, as SCNLIST --svg does.
Drawn draw(const ByteVector& file, const char* name = "MAP.SC1") {
  // Separate captures let the tests tell the map from the messages: the SVG goes to the first
  // stream, complaints about the file to the second.
  scenery::testing::CapturedStream out;
  scenery::testing::CapturedStream err;
  Drawn drawn;
  drawn.status = lister::writeSvg(lister::inspect(name, file), out.stream(), err.stream());
  drawn.svg = out.text();
  drawn.err = err.text();
  return drawn;
}

// A location given in working coordinates, converted to the raw ones the records hold.
Location at(double u, double v) {
  return {workingToRaw(u), workingToRaw(v)};
}

// How many records each section holds, as the builder laid them out.
std::vector<std::size_t> recordCounts(const ByteVector& file) {
  // The counts are pushed in the order of kSections, while expectTitlePerRecord looks them up by
  // the section kind's value. The two agree only as long as kSections lists the kinds in the order
  // of their values.
  std::vector<std::size_t> counts;
  for (const SectionLayout& layout : kSections)
    counts.push_back(recordOffsets(file, layout.kind).size());
  return counts;
}

// The hover title of a record: "Objects 3: Windsock at 16520.0000:...".
std::string recordTitle(const std::string& svg, const SectionLayout& layout, std::size_t number) {
  // A number is followed by a colon or by " at", and the search includes that character or word:
  // otherwise "Objects 1" would also be found in "Objects 12". The result runs from the opening
  // tag up to the closing one, and is empty when the record has no title.
  std::string start = "<title>" + std::string(layout.name) + " " + std::to_string(number);
  std::size_t at = svg.find(start + ":");
  if (at == std::string::npos) at = svg.find(start + " at");
  if (at == std::string::npos) return "";
  return svg.substr(at, svg.find("</title>", at) - at);
}

// Every record has its hover title, and no record more is drawn.
void expectTitlePerRecord(const std::string& svg, const std::vector<std::size_t>& counts) {
  for (const SectionLayout& layout : kSections) {
    std::size_t count = counts[static_cast<std::size_t>(layout.kind)];
    // The loop goes one past the count, where a title must be absent. For an empty section that
    // means number 1 is looked up and must not be found.
    for (std::size_t number = 1; number <= count + 1; ++number) {
      EXPECT_EQ(recordTitle(svg, layout, number) != "", number <= count)
          << layout.name << " " << number;
    }
  }
}

ByteVector demoScenery() {
  return readFile(DEMO_SCENERY_PATH);
}

// The boundary markers, kinds 0x20 and 0x21, span a 10 by 10 group from (16400, 16400) to (16410,
// 16410). The marker beacon, the timing gates and two objects lie inside it; the NDB and the road
// lie outside. There is no key point marker, and the builder is returned unbuilt so that a test
// can add its own.
SceneryBuilder town() {
  SceneryBuilder builder;
  builder.description("Town").centre(at(16405, 16405));
  builder.add(SectionKind::Navaids, {navaid(kNavaidNdb, at(16300, 16300)),
                                     navaid(kNavaidMarkerBeacon, at(16404, 16402), kMarkerOuter)});
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(16500, 16500)));
  builder.add(SectionKind::TimingGates,
              {timingGate(at(16403, 16407)), timingSeeObject(at(16406, 16401))});
  builder.add(SectionKind::Objects, {object(0x20, at(16400, 16400)), object(2, at(16402, 16403)),
                                     object(40, at(16408, 16409)), object(0x21, at(16410, 16410))});
  return builder;
}

TEST(SvgMap, IsWellFormedWithATitleForEveryRecord) {
  ByteVector awkward(kDescriptionSize, 0);
  // Each part would break the XML if copied raw: markup characters, the "]]>" that character data
  // may not contain, control bytes such as 0x01 that XML 1.0 forbids, and high bytes that are not
  // valid UTF-8 here. The rest of the field stays zero.
  std::string bytes = "<&>\"'\\]]>\x01\x1B\x7F\xE9\xFF";
  std::copy(bytes.begin(), bytes.end(), awkward.begin());
  // The cases aim at shapes a map can stumble over: nothing to draw, a single marker, a rectangle
  // of no size, and a group whose u values sit at both ends of the range, 0.5 and 65535.5.
  static const struct {
    const char* name;
    ByteVector file;
  } kCases[] = {
      {"the demo scenery", demoScenery()},
      {"a file without records", SceneryBuilder().build()},
      {"records without markers",
       SceneryBuilder()
           .add(SectionKind::Polygons, plainRecord(SectionKind::Polygons, at(16384, 16384)))
           .add(SectionKind::Objects, object(2, at(16390, 16380)))
           .build()},
      {"one boundary marker and one key point",
       SceneryBuilder()
           .add(SectionKind::Objects,
                {object(0x21, at(16384, 16384)), object(0x22, at(16385, 16384))})
           .build()},
      {"both boundary markers at one place",
       SceneryBuilder()
           .add(SectionKind::Objects, {object(0x20, at(16384, 16384)), object(2, at(16384, 16384)),
                                       object(0x21, at(16384, 16384))})
           .build()},
      {"a group across the wrap of u",
       SceneryBuilder()
           .add(SectionKind::Objects, {object(0x20, at(0.5, 100)), object(0x21, at(65535.5, 200)),
                                       object(0x22, at(10, 150)), object(0x23, at(65000, 150))})
           .build()},
      {"a group with a Move", town()
                                  .add(SectionKind::Objects, {object(0x22, at(16401, 16401)),
                                                              object(0x23, at(16450, 16420))})
                                  .build()},
      {"a description of awkward bytes", SceneryBuilder().descriptionBytes(awkward).build()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Drawn drawn = draw(c.file);
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(checkers::xmlWellFormednessError(drawn.svg), "");
    expectTitlePerRecord(drawn.svg, recordCounts(c.file));
    // The map has to stand alone: no script, and no link or picture taken from the web.
    EXPECT_EQ(drawn.svg.find("<script"), std::string::npos);
    EXPECT_EQ(drawn.svg.find("href=\"http"), std::string::npos);
  }
}

TEST(SvgMap, HighlightsTheRecordsTheOperationTakes) {
  static const struct {
    const char* name;
    ByteVector file;
    // Two key points allow a Move, one allows a Copy and none leaves Delete, so the cases reach
    // all three operations.
    scenery::Operation operation;  // the first of Move, Copy, Delete the file allows
  } kCases[] = {
      {"the demo scenery", demoScenery(), scenery::Operation::Move},
      {"one key point", town().add(SectionKind::Objects, object(0x22, at(16401, 16401))).build(),
       scenery::Operation::Copy},
      {"no key point", town().build(), scenery::Operation::Delete},
      {"a boundary marker repeated byte for byte",
       town().add(SectionKind::Objects, object(0x20, at(16400, 16400))).build(),
       scenery::Operation::Delete},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    lister::InspectedScenery scenery = lister::inspect("MAP.SC1", c.file);
    const lister::OperationPreview& preview = scenery.preview(c.operation);
    // The phrase is built from the preview's own operation name, so the title and the preview must
    // agree on which operation it is.
    std::string taken = std::string(", taken by a ") + preview.operation.name;
    Drawn drawn = draw(c.file);
    int takes = 0;
    for (const lister::InspectedRecord& record : scenery.records) {
      std::string title = recordTitle(drawn.svg, sectionLayout(record.section),
                                      static_cast<std::size_t>(record.number));
      // The comparison works both ways: a taken record must carry the phrase, and a record left
      // alone must not.
      EXPECT_EQ(title.find(taken) != std::string::npos, preview.takes(record)) << title;
      takes += preview.takes(record) ? 1 : 0;
    }
    // Without this, a preview that takes nothing would agree with titles that say nothing, and the
    // test would pass without checking a highlight.
    EXPECT_GT(takes, 0);
  }
}

TEST(SvgMap, EscapesTheDescriptionVisibly) {
  ByteVector description(kDescriptionSize, 0);
  std::string bytes = "A<b&c>\"\\\x01\x1B\x7F\xE9";
  std::copy(bytes.begin(), bytes.end(), description.begin());
  Drawn drawn = draw(SceneryBuilder().descriptionBytes(description).build());
  // Markup characters become entities, the backslash is doubled, and bytes outside printable ASCII
  // become \x and two hex digits: 0x1B is shown as \x1B. Doubling keeps a real backslash apart
  // from one that starts an escape. The closing tag in the pattern proves that the zero bytes
  // filling the field are not shown.
  EXPECT_NE(drawn.svg.find("&#x2014; A&lt;b&amp;c&gt;&quot;\\\\\\x01\\x1B\\x7F\\xE9</text>"),
            std::string::npos)
      << drawn.svg.substr(0, 4000);
}

TEST(SvgMap, DrawsWhatADamagedFileHolds) {
  ByteVector demo = demoScenery();
  std::vector<ByteVector> damaged;
  // Every proper prefix of the demo file counts as damaged, from the empty file to the one lacking
  // just its last byte.
  for (std::size_t length = 0; length < demo.size(); ++length)
    damaged.push_back(truncatedAt(demo, length));
  ByteVector badLength = demo;
  // This needs a demo file with at least one river, whose length field is overwritten with 3.
  setLe16At(badLength, recordOffsets(demo, SectionKind::Rivers)[0] + kLengthAt, 3);
  damaged.push_back(badLength);
  ByteVector offsetPastEnd = demo;
  // This offset and the 0xFFF0 below point past the end as long as the demo file is no longer than
  // 65520 bytes.
  setLe16At(offsetPastEnd, sectionLayout(SectionKind::Roads).entryAt, 0xFFFF);
  damaged.push_back(offsetPastEnd);
  ByteVector descriptionPastEnd = demo;
  setLe16At(descriptionPastEnd, kDescriptionOffsetAt, 0xFFF0);
  damaged.push_back(descriptionPastEnd);

  for (const ByteVector& file : damaged) {
    SCOPED_TRACE("file of " + std::to_string(file.size()) + " bytes");
    Drawn drawn = draw(file);
    EXPECT_EQ(drawn.status, 1);
    EXPECT_NE(drawn.svg.find("Damaged file: "), std::string::npos);
    EXPECT_NE(drawn.err, "");
    // An assertion, unlike the checks above, ends the test at the first malformed map, instead of
    // repeating the failure for thousands of prefixes.
    ASSERT_EQ(checkers::xmlWellFormednessError(drawn.svg), "");
  }
}

// The legend names only what the file holds; records at one place show
// how many they are; a CUT file's header holds its reference point.
TEST(SvgMap, ShowsWhatTheFileHolds) {
  // Two roads and an object share (5, 5), so the expected count of 3 is reached only by counting
  // across sections.
  ByteVector stacked = SceneryBuilder()
                           .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, at(5, 5)),
                                                     plainRecord(SectionKind::Roads, at(5, 5))})
                           .add(SectionKind::Objects, object(2, at(5, 5)))
                           .build();
  Drawn plain = draw(stacked);
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.svg.find("<title>3 records at 5.0000:5.0000</title>&#xD7;3<"), std::string::npos);
  for (const char* absent :
       {">boundary marker", ">key point marker", ">a Move,", "reference point"})
    EXPECT_EQ(plain.svg.find(absent), std::string::npos) << absent;
  EXPECT_NE(plain.svg.find(">scenery centre<"), std::string::npos);

  // The bytes are the same as before; the file name alone makes it a CUT file.
  Drawn cut = draw(stacked, "GROUP.CUT");
  EXPECT_NE(cut.svg.find("<title>Reference point of the CUT file at "), std::string::npos);
  EXPECT_NE(cut.svg.find(">reference point of the CUT file<"), std::string::npos);
  EXPECT_EQ(cut.svg.find("centre"), std::string::npos);

  Drawn marked = draw(town().build());
  EXPECT_NE(marked.svg.find(">boundary marker (2)<"), std::string::npos);
  EXPECT_EQ(marked.svg.find("key point marker"), std::string::npos);
}

// --- Rendered --------------------------------------------------------------

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The number in attribute `name` of the element with id `id`.
double attributeOf(const std::string& svg, const std::string& id, const std::string& name) {
  // The search for the attribute starts at the id, so the SVG must write the id before the
  // attributes read here. The space before the name keeps "x" from matching the end of a longer
  // name such as "rx". The 3 skips that space, the equals sign and the opening quote.
  std::size_t element = svg.find("id=\"" + id + "\"");
  if (element == std::string::npos) throw std::runtime_error("no element " + id);
  std::size_t value = svg.find(" " + name + "=\"", element);
  return std::stod(svg.substr(value + name.size() + 3));
}

bool isGroupColour(Rgba p) {
  // The limits leave room for blended edges, yet no pixel can pass both this test and
  // isBackground: green must be below 90 here and at least 224 there.
  return p.r > 180 && p.g < 90 && p.b < 90;
}

bool isBackground(Rgba p) {
  return p.r >= 0xE0 && p.g >= 0xE0 && p.b >= 0xE0;
}

// Some pixel within two of (x, y) is of the group's colour.
bool groupColourNear(const PngImage& image, double x, double y) {
  // The window of 5 by 5 pixels allows for rounding and line width. PngImage::at does not check
  // its arguments, so (x, y) must lie at least two pixels inside the picture.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (isGroupColour(
              image.at(static_cast<std::uint32_t>(x + dx), static_cast<std::uint32_t>(y + dy))))
        return true;
  return false;
}

void expectRectangleOnTheGroupsCorners(const ByteVector& file);

// The town with key points that move its group far: 80 units for a group
// of 10.
ByteVector movedFar() {
  SceneryBuilder builder = town();
  // The Move shifts by (80, 0), taking the rectangle from u 16400..16410 to 16480..16490.
  builder.add(SectionKind::Objects,
              {object(0x22, at(16405, 16405)), object(0x23, at(16485, 16405))});
  return builder.build();
}

TEST(SvgMap, RenderedRectangleLiesOnTheGroupsCorners) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (tools/test.sh installs it)";
  for (const ByteVector& file : {town().build(), movedFar()}) {
    // The two extra key point records make the second file longer, so its size is enough to name
    // the case.
    SCOPED_TRACE(file.size() == town().build().size() ? "no move" : "a far move");
    expectRectangleOnTheGroupsCorners(file);
  }
}

// On the map and in the detail the map adds for a group drawn small, the
// group's rectangle in the group's colour at its corners.
void expectRectangleOnTheGroupsCorners(const ByteVector& file) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", file);
  std::string svgPath = (dir / "town.svg").string(), pngPath = (dir / "town.png").string();
  // The steps are joined by &&, so a failure in any of them gives a status other than 0. An
  // assertion here leaves only this helper; the caller goes on to its next file.
  std::string command = "cd " + shellQuoted(dir.path().string()) + " && " +
                        shellQuoted(SCNLIST_PATH) + " --svg TOWN >town.svg && rsvg-convert " +
                        "town.svg -o town.png";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string svg = readText(svgPath);
  std::string error;
  std::optional<PngImage> image = readPng(pngPath, error);
  ASSERT_TRUE(image) << error;

  // On the map, and in the detail the map adds for a group drawn small.
  for (const char* id : {"group", "detail-group"}) {
    SCOPED_TRACE(id);
    // The SVG's coordinates are used directly as pixel positions, which holds only while one unit
    // is rendered as one pixel.
    double left = attributeOf(svg, id, "x"), top = attributeOf(svg, id, "y");
    double right = left + attributeOf(svg, id, "width");
    double bottom = top + attributeOf(svg, id, "height");
    for (double x : {left, right})
      for (double y : {top, bottom}) {
        SCOPED_TRACE("corner " + std::to_string(x) + "," + std::to_string(y));
        EXPECT_TRUE(groupColourNear(*image, x, y));
        // The probe lies 16 pixels outwards on both axes: for a top left corner at (100, 50) it is
        // (84, 34). A rectangle drawn too large would cover it. The exact comparison works because
        // x and y are copies of the edges.
        double outX = x == left ? x - 16 : x + 16, outY = y == top ? y - 16 : y + 16;
        EXPECT_TRUE(isBackground(
            image->at(static_cast<std::uint32_t>(outX), static_cast<std::uint32_t>(outY))));
      }
  }
}

}  // namespace
}  // namespace scenery::testing
