// The glyphs of SCNLIST's map: a shape per navaid and object kind and per
// section, and each section's colours. A record's glyph and kind name
// follow the listing's names of navaids and objects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lister/svg_map.h"
#include "scenery/layout.h"

namespace lister {

// Each glyph is drawn in unit coordinates (about -1..1, y down) and scaled
// to the picture's glyph size. Filled glyphs take the colour of their
// section; hollow ones are stroked in it.
enum class Glyph : std::uint8_t {
  Polygon,
  River,
  Road,
  Line,
  Runway,
  Mountain,
  TimingGate,
  SeeObject,
  Ndb,
  Vor,
  Ils,
  Beacon,
  UnknownNavaid,
  FlatBuilding,
  PeakedBuilding,
  ControlTower,
  RadioTower,
  Windsock,
  Bridge,
  Conifer,
  Deciduous,
  Automobile,
  FuelBox,
  Generator,
  UnknownObject,
};
inline constexpr std::size_t kGlyphCount = static_cast<std::size_t>(Glyph::UnknownObject) + 1;

struct GlyphShape {
  const char* path;    // unit path of M, L, H, V and Z with absolute numbers
  double circle;       // radius of a circle drawn with it, 0 for none
  bool hollow;         // stroked only
  const char* legend;  // its line in the legend
};

const GlyphShape& glyphShape(Glyph glyph);

struct SectionStyle {
  const char* fill;
  const char* ink;  // darker, for labels and hollow glyphs
  Glyph glyph;      // for records that carry no kind of their own
};

const SectionStyle& sectionStyle(scenery::SectionKind kind);

// Drawn first to last: areas and lines under the objects and navaids.
inline constexpr scenery::SectionKind kDrawOrder[] = {
    scenery::SectionKind::Polygons,    scenery::SectionKind::Mountains,
    scenery::SectionKind::Rivers,      scenery::SectionKind::Roads,
    scenery::SectionKind::Lines,       scenery::SectionKind::Runways,
    scenery::SectionKind::TimingGates, scenery::SectionKind::Objects,
    scenery::SectionKind::Navaids,
};
static_assert(std::size(kDrawOrder) == scenery::kSectionCount);

// The glyph of a record: its navaid or object kind, else its section's.
Glyph recordGlyph(const MapRecord& record);
// The kind's name as the listing prints it, or nothing.
const char* kindName(const MapRecord& record);

}  // namespace lister
