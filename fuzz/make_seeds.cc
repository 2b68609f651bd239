// Writes the seed corpora of the two fuzz targets from typical fixtures:
//
//   make_seeds DIRECTORY
//
// makes DIRECTORY/fuzz_lister and DIRECTORY/fuzz_editor and writes one file
// per seed. The committed corpus under fuzz/corpus was made by it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "fuzz/editor_case.h"

namespace {

namespace fs = std::filesystem;
using namespace scenery;
using namespace scenery::testing;

Location at(int u, int v) {
  return {u * 65536 + 1234, v * 65536 - 4321};
}

// A town with a record in every section, SEE objects and beacons, object
// types on both halves of the type table, and the group marked by two
// boundary markers and two key point markers.
ByteVector town() {
  return SceneryBuilder()
      .description("TOWN")
      .centre(at(150, 150))
      .boundary(1000)
      .add(SectionKind::Navaids,
           {navaid(kNavaidNdb, at(110, 120)), navaid(kNavaidVor, at(130, 140)),
            navaid(kNavaidMarkerBeacon, at(120, 120), kMarkerOuter),
            navaid(kNavaidSeeObject, at(125, 125)), navaid(kNavaidIls, at(400, 400))})
      .add(SectionKind::Polygons, {plainRecord(SectionKind::Polygons, at(120, 130))})
      .add(SectionKind::Rivers, {plainRecord(SectionKind::Rivers, at(500, 130))})
      .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, at(120, 130)),
                                plainRecord(SectionKind::Roads, at(180, 190))})
      .add(SectionKind::Lines, {plainRecord(SectionKind::Lines, at(160, 170))})
      .add(SectionKind::Runways, {plainRecord(SectionKind::Runways, at(140, 150))})
      .add(SectionKind::Mountains, {plainRecord(SectionKind::Mountains, at(300, 300))})
      .add(SectionKind::TimingGates, {timingGate(at(130, 130)), timingSeeObject(at(131, 131))})
      .add(SectionKind::Objects,
           {object(0x20, at(100, 100)), object(0x22, at(150, 150)), object(4, at(120, 130)),
            object(40, at(170, 110)), object(27, at(600, 600)), object(0x21, at(200, 200)),
            object(0x23, at(1150, 1150))})
      .build();
}

// A CUT file as a Copy of part of the town writes it: the group's records
// and the key point as its reference point.
ByteVector cutFile() {
  return SceneryBuilder()
      .description("KELDRIN .CUT Object Group     ")
      .centre(at(1150, 1150))
      .add(SectionKind::Navaids, navaid(kNavaidNdb, at(1110, 1120)))
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(1120, 1130)))
      .add(SectionKind::Objects, {object(4, at(1120, 1130)), object(41, at(1170, 1110))})
      .build();
}

// A file near the largest the layout holds, with thousands of records:
// short beacons in the Navaids, a long run of roads, and objects of every
// type around a marked group.
ByteVector crowded() {
  SceneryBuilder builder;
  builder.description("CROWDED").centre(at(2000, 2000)).boundary(20000);
  for (int i = 0; i < 2000; ++i)
    builder.add(SectionKind::Navaids,
                navaid(kNavaidMarkerBeacon, at(1000 + i, 1000 - i), kMarkerInner, 11));
  for (int i = 0; i < 1000; ++i)
    builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(3 * i, 2 * i)));
  builder.add(SectionKind::Objects, {object(0x20, at(100, 100)), object(0x22, at(150, 150)),
                                     object(0x21, at(900, 900)), object(0x23, at(700, 300))});
  for (int i = 0; builder.build().size() < 64500; ++i)
    builder.add(SectionKind::Objects,
                object(static_cast<std::uint16_t>(2 + i % 48), at(50 + 7 * i, 60 + 5 * i)));
  return builder.build();
}

void write(const fs::path& path, const ByteVector& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

struct EditorSeed {
  const char* name;
  char operation;
  bool saveMarkers;
  bool mapFile;
  const char* selectionKeys;
};

constexpr EditorSeed kEditorSeeds[] = {
    {"move", 'M', true, false, ""},
    {"move-markers-left-out", 'M', false, false, ""},
    {"move-all", 'A', true, false, ""},
    {"delete-with-map", 'D', true, true, ""},
    {"delete-no-see-objects", 'D', false, false, "0"},
    {"copy", 'C', true, false, ""},
    {"copy-objects-only", 'C', true, false, "12456789"},
    {"cut-with-map", 'T', true, true, ""},
    {"cut-some-types", 'T', false, false, "3ABT"},
    {"paste-with-map", 'P', true, true, ""},
    {"paste-no-objects", 'P', true, false, "3"},
    {"reorder-with-map", 'R', true, true, ""},
    {"reorder-markers-left-out", 'R', false, false, ""},
};

void writeEditorSeeds(const fs::path& directory) {
  for (const EditorSeed& seed : kEditorSeeds) {
    fuzzing::EditorCase c;
    c.operation = seed.operation;
    c.saveMarkers = seed.saveMarkers;
    c.mapFile = seed.mapFile;
    c.moveCentre = seed.operation == 'A';
    c.selectionKeys = seed.selectionKeys;
    c.scenery = town();
    if (seed.operation == 'P') c.extra = cutFile();
    write(directory / seed.name, fuzzing::encodeCase(c));
  }
  // The batch form: by markers, by numbers, and a dry run.
  struct BatchSeed {
    const char* name;
    char operation;
    bool givenGroup;
    bool dryRun;
  };
  constexpr BatchSeed kBatchSeeds[] = {{"batch-move", 'M', false, false},
                                       {"batch-move-all-given", 'A', true, false},
                                       {"batch-cut-given", 'T', true, false},
                                       {"batch-paste-given", 'P', true, false},
                                       {"batch-delete-dry-run", 'D', false, true}};
  for (const BatchSeed& seed : kBatchSeeds) {
    fuzzing::EditorCase c;
    c.operation = seed.operation;
    c.batch = true;
    c.givenGroup = seed.givenGroup;
    c.dryRun = seed.dryRun;
    c.keyLimit = 60;
    c.mapFile = true;
    c.moveCentre = true;
    c.scenery = town();
    if (seed.operation == 'P') c.extra = cutFile();
    write(directory / seed.name, fuzzing::encodeCase(c));
  }
  // A run that ends at the selection screen, and one over a truncated file.
  fuzzing::EditorCase abandoned;
  abandoned.operation = 'T';
  abandoned.keyLimit = 10;
  abandoned.scenery = town();
  write(directory / "cut-input-ends", fuzzing::encodeCase(abandoned));
  fuzzing::EditorCase truncated;
  truncated.operation = 'P';
  truncated.scenery = town();
  truncated.extra = truncatedAt(cutFile(), cutFile().size() - 20);
  write(directory / "paste-truncated-cut-file", fuzzing::encodeCase(truncated));
  // Odd names, folders and links, by their number in the target's table:
  // a name longer than any fixed line with a MAP file, a scenery named
  // through a link, the CUT and MAP names links to a file outside.
  struct NamesSeed {
    const char* name;
    char operation;
    std::size_t names;
    bool batch;
  };
  constexpr NamesSeed kNamesSeeds[] = {{"delete-long-name-with-map", 'D', 5, false},
                                       {"move-through-link", 'M', 8, true},
                                       {"copy-over-linked-cut", 'C', 10, false},
                                       {"cut-over-linked-map", 'T', 11, true},
                                       {"paste-spaced-names", 'P', 1, true}};
  for (const NamesSeed& seed : kNamesSeeds) {
    fuzzing::EditorCase c;
    c.operation = seed.operation;
    c.names = seed.names;
    c.batch = seed.batch;
    c.mapFile = true;
    c.scenery = town();
    if (seed.operation == 'P') c.extra = cutFile();
    write(directory / seed.name, fuzzing::encodeCase(c));
  }
}

void writeListerSeeds(const fs::path& directory) {
  ByteVector file = town();
  write(directory / "town", file);
  write(directory / "cut-file", cutFile());
  write(directory / "empty-sections", SceneryBuilder().description("EMPTY").build());
  write(directory / "truncated-in-objects", truncatedAt(file, file.size() - 10));
  ByteVector badLength = file;
  setLe16At(badLength, recordOffsets(file, SectionKind::Roads).front() + kLengthAt, 3);
  write(directory / "record-length-below-head", badLength);
  ByteVector pastEnd = file;
  setLe16At(pastEnd, sectionLayout(SectionKind::Rivers).entryAt, 0xFFF0);
  write(directory / "section-offset-past-end", pastEnd);
  // Shapes only the structural check tells apart.
  ByteVector outOfOrder = file;
  setLe16At(outOfOrder, sectionLayout(SectionKind::Rivers).entryAt,
            static_cast<std::uint16_t>(recordOffsets(file, SectionKind::Roads).front()));
  setLe16At(outOfOrder, sectionLayout(SectionKind::Roads).entryAt,
            static_cast<std::uint16_t>(recordOffsets(file, SectionKind::Rivers).front()));
  write(directory / "sections-out-of-order", outOfOrder);
  ByteVector overlapping = file;
  setLe16At(overlapping, sectionLayout(SectionKind::Lines).entryAt,
            static_cast<std::uint16_t>(recordOffsets(file, SectionKind::Roads).front()));
  write(directory / "sections-overlapping", overlapping);
  ByteVector trailing = file;
  trailing.insert(trailing.end(), {0x79, 0x01, 0x02});
  setLe16At(trailing, kEndOffsetAt, static_cast<std::uint16_t>(trailing.size()));
  write(directory / "bytes-of-no-section", trailing);
  ByteVector full = crowded();
  write(directory / "crowded", full);
  // Longer than the layout can describe: the header's end offset cannot
  // tell its size.
  full.resize(66000, 0x79);
  write(directory / "over-65535-bytes", full);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  fs::path root = argv[1];
  fs::create_directories(root / "fuzz_editor");
  fs::create_directories(root / "fuzz_lister");
  writeEditorSeeds(root / "fuzz_editor");
  writeListerSeeds(root / "fuzz_lister");
  return 0;
}
