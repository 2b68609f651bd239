// make_demo: writes the demo scenery, a small town with an airfield, to the
// file given as argument.
//
// Every section holds records, the Navaids every kind of navaid, and the
// Objects a group of buildings marked for a Move: two radio towers at
// opposite corners of the group, a windsock inside it (the reference point)
// and a second windsock where the group should go.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "builders/scenery_builder.h"
#include "scenery/coordinates.h"
#include "scenery/layout.h"

namespace {

using scenery::Location;
using scenery::SectionKind;
using namespace scenery::testing;

// A position given in working units, as the lister prints it.
Location at(double u, double v) {
  return {scenery::workingToRaw(u), scenery::workingToRaw(v)};
}

// The position of a record that keeps only whole units: the middle of the
// unit, so that the whole units listed are the ones given.
Location unitAt(double u, double v) {
  return at(u + 0.5, v + 0.5);
}

void addNavaids(SceneryBuilder& town) {
  town.add(
      SectionKind::Navaids,
      {
          navaid(scenery::kNavaidNdb, at(16518.5, 16412.0)),
          navaid(scenery::kNavaidVor, at(16530.25, 16420.75)),
          navaid(scenery::kNavaidIls, at(16524.0, 16402.5)),
          navaid(scenery::kNavaidMarkerBeacon, unitAt(16524.0, 16396.0), scenery::kMarkerOuter),
          navaid(scenery::kNavaidMarkerBeacon, unitAt(16524.0, 16400.0), scenery::kMarkerMiddle),
          navaid(scenery::kNavaidMarkerBeacon, unitAt(16524.0, 16401.0), scenery::kMarkerInner),
          navaid(scenery::kNavaidSeeObject, unitAt(16521.0, 16409.0)),
      });
}

void addLandscape(SceneryBuilder& town) {
  town.add(SectionKind::Polygons, {
                                      plainRecord(SectionKind::Polygons, at(16515.25, 16415.75)),
                                      plainRecord(SectionKind::Polygons, at(16520.5, 16411.25)),
                                  });
  town.add(SectionKind::Rivers, {
                                    plainRecord(SectionKind::Rivers, at(16512.0, 16408.0)),
                                    plainRecord(SectionKind::Rivers, at(16516.5, 16404.25)),
                                });
  town.add(SectionKind::Roads, {
                                   plainRecord(SectionKind::Roads, at(16520.0, 16410.0)),
                                   plainRecord(SectionKind::Roads, at(16519.5, 16412.5)),
                                   plainRecord(SectionKind::Roads, at(16523.0, 16406.75)),
                               });
  town.add(SectionKind::Lines, {
                                   plainRecord(SectionKind::Lines, at(16517.0, 16420.0)),
                                   plainRecord(SectionKind::Lines, at(16528.5, 16414.0)),
                               });
  town.add(SectionKind::Runways, plainRecord(SectionKind::Runways, at(16524.0, 16404.0)));
  town.add(SectionKind::Mountains, {
                                       plainRecord(SectionKind::Mountains, at(16540.0, 16430.5)),
                                       plainRecord(SectionKind::Mountains, at(16505.75, 16441.0)),
                                   });
}

void addTimingGates(SceneryBuilder& town) {
  town.add(SectionKind::TimingGates, {
                                         timingGate(at(16526.0, 16395.0)),
                                         timingSeeObject(unitAt(16525.0, 16398.0)),
                                         timingGate(at(16526.0, 16390.5)),
                                         timingSeeObject(unitAt(16527.0, 16388.0), 40),
                                     });
}

// The group of buildings spans u 16518.9..16521.1 and v 16408.9..16411.1;
// the windsocks put its reference point at 16520.0:16410.0 and its new
// place 3 units east and 2 units north of it.
void addObjects(SceneryBuilder& town) {
  town.add(SectionKind::Objects,
           {
               object(0x20, at(16518.9, 16408.9)),  // corner of the group
               object(2, at(16519.2, 16409.3)), object(5, at(16519.6, 16409.5)),
               object(6, at(16520.1, 16410.3)),
               object(0x22, at(16520.0, 16410.0)),  // reference point, inside the group
               object(13, at(16520.6, 16409.4)), object(22, at(16520.4, 16410.8)),
               object(27, at(16519.3, 16410.7)),
               object(0x21, at(16521.1, 16411.1)),  // opposite corner of the group
               object(30, at(16525.5, 16405.0)), object(46, at(16525.8, 16404.6)),
               object(44, at(16520.0, 16412.4)), object(36, at(16514.2, 16406.1)),
               object(40, at(16517.4, 16413.9)), object(43, at(16516.8, 16414.3)),
               object(0x23, at(16523.0, 16412.0)),  // where the reference point goes
           });
}

scenery::testing::ByteVector demoTown() {
  SceneryBuilder town;
  town.description("Millbrook town and airfield").centre(at(16522.0, 16410.0)).boundary(314);
  addNavaids(town);
  addLandscape(town);
  addTimingGates(town);
  addObjects(town);
  return town.build();
}

bool writeScenery(const char* path, const scenery::testing::ByteVector& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: make_demo FILE\n", stderr);
    return 1;
  }
  if (!writeScenery(argv[1], demoTown())) {
    std::fprintf(stderr, "make_demo: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
