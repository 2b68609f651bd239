#include "tests/reliability/town.h"

#include <filesystem>
#include <stdexcept>

#include "scenery/byte_order.h"

namespace scenery::testing {
namespace {

Location at(int u, int v) {
  return {u * 65536 + 1234, v * 65536 - 4321};
}

}  // namespace

ByteVector town(int extraRecords) {
  SceneryBuilder builder;
  builder.description("TOWN")
      .centre(at(150, 150))
      .boundary(1000)
      .add(SectionKind::Navaids,
           {navaid(kNavaidNdb, at(110, 120)), navaid(kNavaidVor, at(130, 140)),
            navaid(kNavaidMarkerBeacon, at(120, 120), kMarkerOuter),
            navaid(kNavaidSeeObject, at(125, 125)), navaid(kNavaidIls, at(400, 400))})
      .add(SectionKind::Polygons, {plainRecord(SectionKind::Polygons, at(120, 130)),
                                   plainRecord(SectionKind::Polygons, at(320, 130))})
      .add(SectionKind::Rivers, {plainRecord(SectionKind::Rivers, at(500, 130))})
      .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, at(120, 130)),
                                plainRecord(SectionKind::Roads, at(180, 190))})
      .add(SectionKind::Lines, {plainRecord(SectionKind::Lines, at(160, 170))})
      .add(SectionKind::Runways, {plainRecord(SectionKind::Runways, at(140, 150))})
      .add(SectionKind::Mountains, {plainRecord(SectionKind::Mountains, at(300, 300))})
      .add(SectionKind::TimingGates, {timingGate(at(130, 130)), timingSeeObject(at(131, 131))});
  for (int i = 0; i < extraRecords; ++i) {
    int u = i % 2 == 0 ? 101 + i % 97 : 300 + i % 500;
    builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(u, 150)));
  }
  builder.add(SectionKind::Objects, {object(0x20, at(100, 100)), object(0x22, at(150, 150)),
                                     object(4, at(120, 130)), object(40, at(170, 110))});
  for (int i = 0; i < extraRecords; ++i) {
    int u = i % 2 == 0 ? 101 + i % 97 : 300 + i % 500;
    // Kinds 2 to 31: object types A to O, none of them a marker kind.
    builder.add(SectionKind::Objects, object(static_cast<std::uint16_t>(2 + i % 30), at(u, 190)));
  }
  builder.add(SectionKind::Objects,
              {object(27, at(600, 600)), object(0x21, at(200, 200)), object(0x23, at(1150, 1150))});
  return builder.build();
}

ByteVector cutFile() {
  return SceneryBuilder()
      .description("KELDRIN .CUT Object Group     ")
      .centre(at(1150, 1150))
      .add(SectionKind::Navaids, navaid(kNavaidNdb, at(1110, 1120)))
      .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, at(1120, 1130)),
                                plainRecord(SectionKind::Roads, at(1121, 1131))})
      .add(SectionKind::Objects, {object(4, at(1120, 1130)), object(41, at(1170, 1110))})
      .build();
}

ByteVector objectsFirst(const ByteVector& standard) {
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

std::set<std::string> reorderSecondPassFiles(bool map) {
  std::set<std::string> files{"TOWN.###", "KELDRIN.$$$"};
  if (map) files.insert("TOWN.MAP");
  return files;
}

std::set<std::string> filesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace scenery::testing
