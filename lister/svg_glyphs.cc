/*
 * Chooses how a record looks on the map and what its kind is called. Two constant tables, indexed
 * by enumerator value, hold the shapes and the section colours. recordGlyph and kindName branch
 * alike on the record's section: navaids and objects go by their kind, timing gates by coarseOnly,
 * and the other sections have one glyph and no kind name. The two must change together, or a glyph
 * and its tooltip disagree.
 */
#include "lister/svg_glyphs.h"

namespace lister {
namespace {

using scenery::SectionKind;

// In the order of Glyph, since glyphShape indexes by its value. Too few entries still compile and
// leave a null path, which writeGlyphSet would dereference; a shape that is only a circle
// therefore has an empty path.
constexpr std::array<GlyphShape, kGlyphCount> kGlyphs = {{
    {"M0 -1L0.95 -0.31L0.59 0.81L-0.59 0.81L-0.95 -0.31Z", 0, false, "polygon"},
    {"", 0.9, false, "river"},
    {"M0 -1.2L1.2 0L0 1.2L-1.2 0Z", 0, false, "road"},
    {"M-1 -0.35H-0.35V-1H0.35V-0.35H1V0.35H0.35V1H-0.35V0.35H-1Z", 0, false, "line"},
    {"M-1.5 -0.45H1.5V0.45H-1.5Z", 0, false, "runway"},
    {"M0 -1.1L1.2 0.9H-1.2Z", 0, false, "mountain"},
    {"M-1 1V-1H1V1H0.45V-0.4H-0.45V1Z", 0, false, "timing gate"},
    {"", 0.85, true, "SEE object"},
    {"M0.4 -1L1 -0.4V0.4L0.4 1H-0.4L-1 0.4V-0.4L-0.4 -1ZM-0.35 -0.35V0.35H0.35V-0.35Z", 0, false,
     "NDB"},
    {"M-1.1 0L-0.55 -0.95L0.55 -0.95L1.1 0L0.55 0.95L-0.55 0.95Z", 0, false, "VOR"},
    {"M0 -1.3L0.75 1.1L0 0.6L-0.75 1.1Z", 0, false, "ILS"},
    {"M-1.2 0L-0.6 -0.6H0.6L1.2 0L0.6 0.6H-0.6Z", 0, false, "marker beacon"},
    {"M-0.9 -0.9L0.9 0.9M0.9 -0.9L-0.9 0.9", 0, true, "unknown navaid"},
    {"M-0.85 -0.85H0.85V0.85H-0.85Z", 0, false, "building, flat roof"},
    {"M-0.9 1V-0.2L0 -1.1L0.9 -0.2V1Z", 0, false, "building, peaked roof"},
    {"M-0.35 1.1V-0.2H-0.85V-1.1H0.85V-0.2H0.35V1.1Z", 0, false, "control tower"},
    {"M-0.85 1.15L0 -1.2L0.85 1.15M-0.45 0.1H0.45", 0, true, "radio tower"},
    {"M-0.95 1.2V-1.2H-0.6V1.2ZM-0.6 -1.15L1.15 -0.7L-0.6 -0.25Z", 0, false, "windsock"},
    {"M-1.4 -0.5H1.4V0.5H0.9V0H-0.9V0.5H-1.4Z", 0, false, "bridge"},
    {"M0 -1.3L0.9 0.6H0.25V1.2H-0.25V0.6H-0.9Z", 0, false, "coniferous tree"},
    {"", 0.9, false, "deciduous tree"},
    {"M-1.15 -0.5H1.15V0.5H-1.15Z", 0, false, "automobile"},
    {"M-0.8 -0.8H0.8V0.8H-0.8ZM-0.8 -0.8L0.8 0.8", 0, true, "fuel box"},
    {"M-0.3 0H0.3", 0.9, true, "thermal generator"},
    {"M-0.9 -0.9L0.9 0.9M0.9 -0.9L-0.9 0.9", 0, true, "unknown object"},
}};

// In the order of SectionKind, since sectionStyle indexes by its value. recordGlyph does not use
// the glyph given here for navaids, objects or timing gates.
constexpr std::array<SectionStyle, scenery::kSectionCount> kSectionStyles = {{
    {"#1f77b4", "#14507c", Glyph::Ndb},
    {"#8c564b", "#5e3a32", Glyph::Polygon},
    {"#17becf", "#0f7f8a", Glyph::River},
    {"#7f7f7f", "#4d4d4d", Glyph::Road},
    {"#a9aa1e", "#6e6f14", Glyph::Line},
    {"#444444", "#222222", Glyph::Runway},
    {"#9467bd", "#5f3f80", Glyph::Mountain},
    {"#e377c2", "#a3508a", Glyph::TimingGate},
    {"#2ca02c", "#1d6b1d", Glyph::FlatBuilding},
}};

Glyph navaidGlyph(const MapRecord& record) {
  switch (record.kind) {
    case scenery::kNavaidNdb:
      return Glyph::Ndb;
    case scenery::kNavaidSeeObject:
      return Glyph::SeeObject;
    case scenery::kNavaidVor:
      return Glyph::Vor;
    case scenery::kNavaidMarkerBeacon:
      return Glyph::Beacon;
    case scenery::kNavaidIls:
      return Glyph::Ils;
    default:
      return Glyph::UnknownNavaid;
  }
}

// By object type A..X: fourteen buildings, then one glyph per type or pair.
Glyph objectGlyph(const MapRecord& record) {
  std::optional<int> type = scenery::objectTypeIndex(record.kind);
  if (!type) return Glyph::UnknownObject;
  // Even indexes have a flat roof and odd ones a peaked roof: 2 is flat, 3 peaked.
  if (*type < 14) return *type % 2 == 0 ? Glyph::FlatBuilding : Glyph::PeakedBuilding;
  // Starts at index 14; the types that share a glyph repeat it, so 17 and 18 reach entries 3 and
  // 4, both Bridge.
  static constexpr Glyph kOthers[] = {
      Glyph::ControlTower, Glyph::RadioTower, Glyph::Windsock,   Glyph::Bridge,  Glyph::Bridge,
      Glyph::Conifer,      Glyph::Deciduous,  Glyph::Automobile, Glyph::FuelBox, Glyph::Generator,
  };
  // Keeps the subtraction below within the table when the number of object types changes.
  static_assert(std::size(kOthers) == scenery::kObjectTypeCount - 14);
  return kOthers[*type - 14];
}

}  // namespace

const GlyphShape& glyphShape(Glyph glyph) {
  return kGlyphs[static_cast<std::size_t>(glyph)];
}

const SectionStyle& sectionStyle(SectionKind kind) {
  return kSectionStyles[static_cast<std::size_t>(kind)];
}

Glyph recordGlyph(const MapRecord& record) {
  switch (record.section) {
    case SectionKind::Navaids:
      return navaidGlyph(record);
    case SectionKind::Objects:
      return objectGlyph(record);
    case SectionKind::TimingGates:
      // A record with only coarse coordinates in this section is a SEE object; kindName makes the
      // same test.
      return record.coarseOnly ? Glyph::SeeObject : Glyph::TimingGate;
    default:
      return sectionStyle(record.section).glyph;
  }
}

const char* kindName(const MapRecord& record) {
  switch (record.section) {
    case SectionKind::Navaids:
      return scenery::navaidName(static_cast<std::uint8_t>(record.kind), record.markerType);
    case SectionKind::Objects:
      return scenery::objectKindName(record.kind);
    case SectionKind::TimingGates:
      return record.coarseOnly ? "SEE Object" : "Timing Gate";
    default:
      // Null tells writeRecordTitle to leave out the colon and the name.
      return nullptr;
  }
}

}  // namespace lister
