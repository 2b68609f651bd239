/*
 * Builds the scenery files and the typed keys for the reliability tests' runs. town and cutFile go
 * through SceneryBuilder; objectsFirst cuts such a built file apart at its header offsets and
 * joins the parts in another order. keysFor and cutFileName both work from one Operation entry and
 * have to agree on the name GROUP.
 */
#include "tests/reliability/town.h"

#include <filesystem>
#include <stdexcept>

#include "scenery/byte_order.h"

namespace scenery::testing {
namespace {

// A Location a fraction off the whole units, so that moves keep fractions.
Location offGrid(int u, int v) {
  // The v fraction is negative, so v lies just under its unit: v = 120 gives 7859999, whose coarse
  // word is 119, while u = 120 gives 7865554 and keeps 120.
  return {u * 65536 + 1234, v * 65536 - 4321};
}

}  // namespace

ByteVector town(int extraRecords) {
  SceneryBuilder builder;
  builder.description("TOWN")
      .centre(offGrid(150, 150))
      .boundary(1000)
      .add(SectionKind::Navaids,
           {navaid(kNavaidNdb, offGrid(110, 120)), navaid(kNavaidVor, offGrid(130, 140)),
            navaid(kNavaidMarkerBeacon, offGrid(120, 120), kMarkerOuter),
            navaid(kNavaidSeeObject, offGrid(125, 125)), navaid(kNavaidIls, offGrid(400, 400))})
      .add(SectionKind::Polygons, {plainRecord(SectionKind::Polygons, offGrid(120, 130)),
                                   plainRecord(SectionKind::Polygons, offGrid(320, 130))})
      .add(SectionKind::Rivers, {plainRecord(SectionKind::Rivers, offGrid(500, 130))})
      .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, offGrid(120, 130)),
                                plainRecord(SectionKind::Roads, offGrid(180, 190))})
      .add(SectionKind::Lines, {plainRecord(SectionKind::Lines, offGrid(160, 170))})
      .add(SectionKind::Runways, {plainRecord(SectionKind::Runways, offGrid(140, 150))})
      .add(SectionKind::Mountains, {plainRecord(SectionKind::Mountains, offGrid(300, 300))})
      .add(SectionKind::TimingGates,
           {timingGate(offGrid(130, 130)), timingSeeObject(offGrid(131, 131))});
  for (int i = 0; i < extraRecords; ++i) {
    // Even i lands at u 101 to 197, between the boundary markers; odd i lands at 301 to 799,
    // outside them.
    int u = i % 2 == 0 ? 101 + i % 97 : 300 + i % 500;
    builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, offGrid(u, 150)));
  }
  builder.add(SectionKind::Objects,
              {object(0x20, offGrid(100, 100)), object(0x22, offGrid(150, 150)),
               object(4, offGrid(120, 130)), object(40, offGrid(170, 110))});
  for (int i = 0; i < extraRecords; ++i) {
    // Split as for the roads. As 30 is even, i and the kind share their parity, so objects inside
    // the group get even kinds and those outside odd ones.
    int u = i % 2 == 0 ? 101 + i % 97 : 300 + i % 500;
    // Kinds 2 to 31: object types A to O, none of them a marker kind.
    builder.add(SectionKind::Objects,
                object(static_cast<std::uint16_t>(2 + i % 30), offGrid(u, 190)));
  }
  // The second boundary and key point markers are added after the extra objects, the first two
  // before them.
  builder.add(SectionKind::Objects, {object(27, offGrid(600, 600)), object(0x21, offGrid(200, 200)),
                                     object(0x23, offGrid(1150, 1150))});
  return builder.build();
}

ByteVector cutFile() {
  return SceneryBuilder()
      .description("KELDRIN .CUT Object Group     ")
      .centre(offGrid(1150, 1150))
      .add(SectionKind::Navaids, navaid(kNavaidNdb, offGrid(1110, 1120)))
      .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, offGrid(1120, 1130)),
                                plainRecord(SectionKind::Roads, offGrid(1121, 1131))})
      .add(SectionKind::Objects, {object(4, offGrid(1120, 1130)), object(41, offGrid(1170, 1110))})
      .build();
}

ByteVector objectsFirst(const ByteVector& standard) {
  // A section ends where the next header entry, two bytes on, says the next one begins; Objects,
  // the last, runs to the end of the file. The slice takes the section's end byte along, so it
  // stays terminated in its new place.
  auto sectionBytes = [&](SectionKind kind) {
    std::size_t begin = getLe16(standard, sectionLayout(kind).entryAt);
    std::size_t end = kind == SectionKind::Objects
                          ? standard.size()
                          : getLe16(standard, sectionLayout(kind).entryAt + 2);
    return ByteVector(standard.begin() + static_cast<std::ptrdiff_t>(begin),
                      standard.begin() + static_cast<std::ptrdiff_t>(end));
  };
  ByteVector file(standard.begin(), standard.begin() + kHeaderSize);
  auto append = [&](const ByteVector& part) { file.insert(file.end(), part.begin(), part.end()); };
  auto here = [&] { return static_cast<std::uint16_t>(file.size()); };
  // The offset is written before the append, while the file's size is still the place where the
  // part will start. It has 16 bits, so parts must start below 65536.
  setLe16At(file, sectionLayout(SectionKind::Objects).entryAt, here());
  append(sectionBytes(SectionKind::Objects));
  setLe16At(file, kDescriptionOffsetAt, here());
  append(ByteVector(standard.begin() + kHeaderSize,
                    standard.begin() + kHeaderSize + kDescriptionSize));
  for (const SectionLayout& layout : kSections) {
    if (layout.kind == SectionKind::Objects) continue;
    setLe16At(file, layout.entryAt, here());
    append(sectionBytes(layout.kind));
  }
  return file;
}

const Operation& operation(char key) {
  for (const Operation& op : kOperations)
    if (op.key == key) return op;
  throw std::invalid_argument("no such operation");
}

std::string keysFor(const Operation& op, bool map) {
  // The order is that of the prompts: Cut with a map gives T, GROUP, newline, Y, return, Y.
  std::string keys(1, op.key);
  if (op.cutFile) keys += "GROUP\n";
  keys += "Y\r";
  if (op.asksMap) keys += map ? 'Y' : 'N';
  if (op.key == 'A') keys += 'Y';
  return keys;
}

std::string cutFileName(const Operation& op) {
  if (op.cutFile) return "GROUP.CUT";
  if (op.key == 'R') return "KELDRIN.$$$";
  return "";
}

std::set<std::string> filesIn(const std::string& directory) {
  std::set<std::string> names;
  // The iterator's order is unspecified; the set sorts the names, so two listings can be compared
  // directly.
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace scenery::testing
