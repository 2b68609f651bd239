#include "lister/svg_map.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lister/svg_glyphs.h"

// The picture is drawn on a fixed canvas: a title block on top, the square
// map on the left with its axes and scale bar, the legend in two columns on
// the right and, below it, the group again at a larger scale when the map
// shows it small. Each square shows the box around what it draws, with
// equal scales on both axes, so shapes keep their proportions. Glyphs
// shrink as the records a square shows grow in number, and record numbers
// are written only where they fit beside their glyph without covering
// another one.

namespace lister {
namespace {

using scenery::Location;
using scenery::rawToWorking;
using scenery::SectionKind;

// --- Canvas ------------------------------------------------------------------
constexpr double kWidth = 1460;
constexpr double kHeight = 960;
// The map of the whole scenery, with room on its left for the v labels.
constexpr double kMapLeft = 90;
constexpr double kMapTop = 84;
constexpr double kMapSize = 800;
// The legend's two columns, and below them the group's detail.
constexpr double kLegendLeft = kMapLeft + kMapSize + 40;
constexpr double kLegendColumn = 270;
constexpr double kDetailLeft = kLegendLeft + 70;
constexpr double kDetailTop = 480;
constexpr double kDetailSize = 420;
static_assert(kDetailLeft + kDetailSize + 20 <= kWidth);
static_assert(kDetailTop + kDetailSize + 50 <= kHeight);
// The detail is drawn when the group takes less of the map than this.
constexpr double kDetailWhenBelow = 0.3;
constexpr double kMarginShare = 0.06;  // of the span, around the drawn box
// A span below this (one record, or all at one place) is widened to it, so
// that a lone record is not drawn at an absurd scale.
constexpr double kMinimumSpan = 1;
constexpr const char* kBackground = "#ffffff";
constexpr const char* kGridColour = "#ececec";
constexpr const char* kGroupColour = "#e41a1c";
constexpr const char* kHaloColour = "#ffd54f";
constexpr const char* kMoveColour = "#000000";
constexpr const char* kFont = "DejaVu Sans, Verdana, Arial, sans-serif";

// The glyph sets of the picture, by the prefix of their ids.
constexpr char kMapGlyphs = 'g';
constexpr char kMapMarkerGlyphs = 'm';
constexpr char kDetailGlyphs = 'd';
constexpr char kDetailMarkerGlyphs = 'k';
constexpr char kLegendGlyphs = 'l';
constexpr double kLegendGlyphSize = 5;

const char* roleText(const MapRecord& record) {
  switch (record.role) {
    case MapRole::BoundaryMarker:
      return ", boundary marker";
    case MapRole::KeyPoint:
      return ", key point marker";
    case MapRole::MoveFrom:
      return ", key point marker: the reference point of a Move";
    case MapRole::MoveTo:
      return ", key point marker: where a Move takes the reference point";
    case MapRole::Ordinary:
      break;
  }
  return "";
}

// --- Coordinates on the canvas -------------------------------------------------
struct Point {
  double u, v;
};

Point working(Location location) {
  return {rawToWorking(location.u), rawToWorking(location.v)};
}

// Working coordinates lie in (0, 65536).
constexpr double kWorkingRange = 65536;

bool inWorkingRange(Point p) {
  return p.u > 0 && p.u < kWorkingRange && p.v > 0 && p.v < kWorkingRange;
}

// The group's corners after a Move; none when they leave the working
// range, where the Move wraps them round to the other side.
std::optional<std::array<Point, 2>> movedGroup(const SceneryMap& map) {
  if (!map.group || !map.move) return std::nullopt;
  Point from = working(map.move->from), to = working(map.move->to);
  double du = to.u - from.u, dv = to.v - from.v;
  const MapRectangle& g = *map.group;
  std::array<Point, 2> corners = {{{g.uMin + du, g.vMin + dv}, {g.uMax + du, g.vMax + dv}}};
  if (!inWorkingRange(corners[0]) || !inWorkingRange(corners[1])) return std::nullopt;
  return corners;
}

// What the header's centre is: a CUT file holds the reference point of
// the Copy or Cut that wrote it there.
const char* centreName(const SceneryMap& map) {
  return map.cutFile ? "Reference point of the CUT file" : "Scenery centre";
}

// The box of everything a panel shows, in working coordinates.
class Extent {
 public:
  void add(Point p) {
    uMin_ = std::min(uMin_, p.u);
    uMax_ = std::max(uMax_, p.u);
    vMin_ = std::min(vMin_, p.v);
    vMax_ = std::max(vMax_, p.v);
  }
  double span() const { return std::max({uMax_ - uMin_, vMax_ - vMin_, kMinimumSpan}); }
  // With nothing to show (a file cut short in its header), the middle of
  // the working range.
  Point middle() const {
    if (uMin_ > uMax_) return working({0, 0});
    return {(uMin_ + uMax_) / 2, (vMin_ + vMax_) / 2};
  }

 private:
  double uMin_ = INFINITY, uMax_ = -INFINITY, vMin_ = INFINITY, vMax_ = -INFINITY;
};

// A square of the canvas showing a square of working coordinates, with
// equal scales: u to the right, v upwards.
struct Frame {
  double left, top, pixels;  // the square on the canvas
  double uLow, vLow;         // working coordinates at its lower left corner
  double size;               // working units across it
  double scale;              // pixels per working unit

  double x(double u) const { return left + (u - uLow) * scale; }
  double y(double v) const { return top + pixels - (v - vLow) * scale; }
  double right() const { return left + pixels; }
  double bottom() const { return top + pixels; }
  // Whether a glyph at p, `slack` pixels wide, reaches into the square.
  bool shows(Point p, double slack) const {
    double px = x(p.u), py = y(p.v);
    return px >= left - slack && px <= right() + slack && py >= top - slack &&
           py <= bottom() + slack;
  }
};

// The low edge of a square `size` wide around `middle`, moved as far as it
// must to show no more outside the working range than it has to.
double lowEdge(double middle, double size) {
  double room = kWorkingRange - size;
  return std::clamp(middle - size / 2, std::min(0.0, room), std::max(0.0, room));
}

Frame frameFor(const Extent& extent, double left, double top, double pixels) {
  double size = extent.span() * (1 + 2 * kMarginShare);
  Point middle = extent.middle();
  return {left, top, pixels, lowEdge(middle.u, size), lowEdge(middle.v, size), size, pixels / size};
}

void addGroup(Extent& extent, const SceneryMap& map) {
  if (!map.group) return;
  const MapRectangle& g = *map.group;
  extent.add({g.uMin, g.vMin});
  extent.add({g.uMax, g.vMax});
  if (!map.move) return;
  extent.add(working(map.move->from));
  extent.add(working(map.move->to));
  if (std::optional<std::array<Point, 2>> corners = movedGroup(map)) {
    extent.add((*corners)[0]);
    extent.add((*corners)[1]);
  }
}

// Everything: the records, the centre, the group and where a Move puts it.
Extent mapExtent(const SceneryMap& map) {
  Extent extent;
  if (map.centre) extent.add(working(*map.centre));
  for (const MapRecord& record : map.records) extent.add(working(record.location));
  if (map.changes != nullptr) {
    for (const MapMovedRecord& moved : map.changes->moved) extent.add(working(moved.from.location));
    for (const MapRecord& record : map.changes->removed) extent.add(working(record.location));
  }
  addGroup(extent, map);
  return extent;
}

// A round step (1, 2 or 5 times a power of ten) near `wanted`.
double roundStep(double wanted) {
  double power = std::pow(10.0, std::floor(std::log10(wanted)));
  double share = wanted / power;
  double factor = share < 1.5 ? 1 : share < 3.5 ? 2 : share < 7.5 ? 5 : 10;
  return factor * power;
}

// Decimals that show a multiple of `step` exactly.
int decimalsFor(double step) {
  int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return std::clamp(decimals, 0, 6);
}

// Glyphs shrink as the records a panel shows grow in number, within
// readable bounds.
double glyphSizeFor(std::size_t records, double pixels, double largest) {
  if (records == 0) return largest;
  return std::clamp(0.19 * pixels / std::sqrt(static_cast<double>(records)), 2.5, largest);
}

double markerSizeFor(double glyphSize) {
  return std::max(7.0, glyphSize * 1.4);
}

// --- Output --------------------------------------------------------------------
class Svg {
 public:
  explicit Svg(std::FILE* out) : out_(out) {}

  [[gnu::format(printf, 2, 3)]] void put(const char* format, ...);
  void text(std::span<const std::uint8_t> bytes) { writeXmlText(out_, bytes); }
  void text(std::string_view chars) {
    text(std::span(reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size()));
  }
  void raw(const char* chars) { std::fputs(chars, out_); }
  // A unit path with every number scaled by `scale`.
  void scaledPath(const char* path, double scale);
  // The record's position as the listing prints it.
  void location(const MapRecord& record);

 private:
  std::FILE* out_;
};

void Svg::put(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(out_, format, arguments);
  va_end(arguments);
}

void Svg::scaledPath(const char* path, double scale) {
  while (*path != '\0') {
    if (*path == '-' || *path == '.' || (*path >= '0' && *path <= '9')) {
      char* end = nullptr;
      double value = std::strtod(path, &end);
      put("%.2f", value * scale);
      path = end;
    } else {
      std::fputc(*path, out_);
      ++path;
    }
  }
}

unsigned long wholeUnits(scenery::RawCoordinate raw) {
  return scenery::coarseDisplay(static_cast<std::uint16_t>(scenery::coarseWord(raw)));
}

void Svg::location(const MapRecord& record) {
  if (record.coarseOnly) {
    put("%lu:%lu", wholeUnits(record.location.u), wholeUnits(record.location.v));
  } else {
    Point p = working(record.location);
    put("%.4f:%.4f", p.u, p.v);
  }
}

void writeGlyphSet(Svg& svg, char prefix, double size) {
  for (std::size_t i = 0; i < kGlyphCount; ++i) {
    const GlyphShape& shape = glyphShape(static_cast<Glyph>(i));
    svg.put("<g id=\"%c%zu\"", prefix, i);
    if (shape.hollow)
      svg.put(" fill=\"none\" stroke=\"currentColor\" stroke-width=\"%.2f\"",
              std::max(1.0, size * 0.3));
    svg.raw(">");
    if (shape.circle > 0) svg.put("<circle r=\"%.2f\"/>", shape.circle * size);
    if (*shape.path != '\0') {
      svg.raw("<path d=\"");
      svg.scaledPath(shape.path, size);
      svg.raw("\"/>");
    }
    svg.raw("</g>\n");
  }
}

void useGlyph(Svg& svg, char prefix, Glyph glyph, double x, double y) {
  svg.put("<use xlink:href=\"#%c%zu\" x=\"%.1f\" y=\"%.1f\">", prefix,
          static_cast<std::size_t>(glyph), x, y);
}

// --- Panels ----------------------------------------------------------------------
// The map and the group's detail are drawn alike, each in its own frame
// with glyphs of its own size.
struct Panel {
  Frame frame;
  char glyphs;        // the glyph set of ordinary records
  char markerGlyphs;  // the larger set of the markers
  double glyphSize;
  double markerSize;
  bool labels;  // record numbers where they fit
};

struct Counts {
  std::array<std::size_t, scenery::kSectionCount> perSection{};
  std::array<std::size_t, kGlyphCount> perGlyph{};
  std::size_t inGroup = 0;
  std::size_t boundaryMarkers = 0;
  std::size_t keyPointMarkers = 0;
  std::size_t stacks = 0;  // places that hold more than one record
};

// The places that hold more than one record, each with how many.
struct Stack {
  scenery::Location at;
  std::size_t records;
};

std::vector<Stack> stacksOf(const SceneryMap& map) {
  std::vector<scenery::Location> places;
  places.reserve(map.records.size());
  for (const MapRecord& record : map.records) places.push_back(record.location);
  auto before = [](const scenery::Location& a, const scenery::Location& b) {
    return a.u != b.u ? a.u < b.u : a.v < b.v;
  };
  std::sort(places.begin(), places.end(), before);
  std::vector<Stack> stacks;
  for (std::size_t first = 0, next; first < places.size(); first = next) {
    for (next = first + 1; next < places.size() && !before(places[first], places[next]);) ++next;
    if (next - first > 1) stacks.push_back({places[first], next - first});
  }
  return stacks;
}

Counts countRecords(const SceneryMap& map) {
  Counts counts;
  for (const MapRecord& record : map.records) {
    ++counts.perSection[static_cast<std::size_t>(record.section)];
    ++counts.perGlyph[static_cast<std::size_t>(recordGlyph(record))];
    if (record.inGroup) ++counts.inGroup;
    if (record.role == MapRole::BoundaryMarker) ++counts.boundaryMarkers;
    if (record.role == MapRole::KeyPoint || record.role == MapRole::MoveFrom ||
        record.role == MapRole::MoveTo)
      ++counts.keyPointMarkers;
  }
  counts.stacks = stacksOf(map).size();
  return counts;
}

// Record numbers are written on the map for at most this many records:
// beyond it even the free places make a speckle rather than a help.
constexpr std::size_t kMostLabelled = 600;

Panel mapPanel(const SceneryMap& map) {
  double glyphSize = glyphSizeFor(map.records.size(), kMapSize, 6);
  return {frameFor(mapExtent(map), kMapLeft, kMapTop, kMapSize),
          kMapGlyphs,
          kMapMarkerGlyphs,
          glyphSize,
          markerSizeFor(glyphSize),
          map.records.size() <= kMostLabelled};
}

// The group at a readable scale whenever the map shows it small, however
// far a Move takes it: with the Move and the moved group when they keep
// it readable, else the group and its reference point alone.
std::optional<Panel> detailPanel(const SceneryMap& map, const Panel& whole) {
  if (!map.group) return std::nullopt;
  const MapRectangle& g = *map.group;
  Extent group;
  group.add({g.uMin, g.vMin});
  group.add({g.uMax, g.vMax});
  if (map.move) group.add(working(map.move->from));
  if (group.span() * whole.frame.scale >= kDetailWhenBelow * whole.frame.pixels)
    return std::nullopt;
  Extent withMove;
  addGroup(withMove, map);
  bool moveFits = group.span() >= kDetailWhenBelow * withMove.span();
  Frame frame = frameFor(moveFits ? withMove : group, kDetailLeft, kDetailTop, kDetailSize);
  std::size_t shown = 0;
  for (const MapRecord& record : map.records)
    if (frame.shows(working(record.location), 0)) ++shown;
  double glyphSize = glyphSizeFor(shown, kDetailSize, 7);
  return Panel{frame, kDetailGlyphs, kDetailMarkerGlyphs, glyphSize, markerSizeFor(glyphSize),
               true};
}

void writeStart(Svg& svg, const Panel& whole, const std::optional<Panel>& detail) {
  svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  svg.put(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" font-family=\"%s\">\n",
      kWidth, kHeight, kWidth, kHeight, kFont);
  svg.raw("<defs>\n");
  writeGlyphSet(svg, whole.glyphs, whole.glyphSize);
  writeGlyphSet(svg, whole.markerGlyphs, whole.markerSize);
  if (detail) {
    writeGlyphSet(svg, detail->glyphs, detail->glyphSize);
    writeGlyphSet(svg, detail->markerGlyphs, detail->markerSize);
    const Frame& f = detail->frame;
    svg.put(
        "<clipPath id=\"detail-area\"><rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" "
        "height=\"%.0f\"/></clipPath>\n",
        f.left, f.top, f.pixels, f.pixels);
  }
  writeGlyphSet(svg, kLegendGlyphs, kLegendGlyphSize);
  svg.raw("</defs>\n");
  svg.put("<rect width=\"%.0f\" height=\"%.0f\" fill=\"%s\"/>\n", kWidth, kHeight, kBackground);
}

// --- Title block -----------------------------------------------------------------
constexpr const char* kAddedColour = "#1a9641";

// What changed since the older file, on the title block's third line.
void writeChangesTitle(Svg& svg, const MapChanges& changes, double left) {
  svg.put("<text x=\"%.0f\" y=\"72\" font-size=\"13\" fill=\"#000\">Changes from ", left);
  svg.text(changes.oldFileName);
  svg.put(": %zu moved, %zu reordered, %zu removed, %zu added", changes.moved.size(),
          changes.reordered, changes.removed.size(), changes.added.size());
  if (!changes.header.empty()) {
    svg.raw("; ");
    svg.text(changes.header);
  } else {
    svg.raw("; the header unchanged");
  }
  svg.raw("</text>\n");
}

void writeTitle(Svg& svg, const SceneryMap& map, const Counts& counts) {
  constexpr double kLeft = 20;
  svg.put("<text x=\"%.0f\" y=\"30\" font-size=\"18\" font-weight=\"bold\" fill=\"#000\">", kLeft);
  svg.text(map.fileName);
  if (!map.description.empty()) {
    svg.raw(" &#x2014; ");
    svg.text(map.description);
  }
  svg.raw("</text>\n");

  svg.put("<text x=\"%.0f\" y=\"52\" font-size=\"13\" fill=\"#333\">%zu record%s; ", kLeft,
          map.records.size(), map.records.size() == 1 ? "" : "s");
  if (map.centre) {
    Point centre = working(*map.centre);
    svg.put("%s %.4f:%.4f; ", map.cutFile ? "reference point" : "centre", centre.u, centre.v);
  }
  if (map.group) {
    const MapRectangle& g = *map.group;
    svg.put("group u %.4f&#x2013;%.4f, v %.4f&#x2013;%.4f; a %s takes %zu record%s", g.uMin, g.uMax,
            g.vMin, g.vMax, map.groupOperation, counts.inGroup, counts.inGroup == 1 ? "" : "s");
  } else if (!map.markersUnknown.empty()) {
    svg.put("no group: %.*s", static_cast<int>(map.markersUnknown.size()),
            map.markersUnknown.data());
  } else {
    svg.raw(counts.boundaryMarkers == 0 ? "no group: no boundary markers"
                                        : "no group: one boundary marker, a group needs two");
  }
  if (map.group && map.move) {
    Point from = working(map.move->from), to = working(map.move->to);
    svg.put(" and shifts them by %+.4f:%+.4f", to.u - from.u, to.v - from.v);
  }
  svg.raw("</text>\n");

  if (map.changes != nullptr) writeChangesTitle(svg, *map.changes, kLeft);
  if (map.problemCount > 0) {
    svg.put(
        "<text x=\"%.0f\" y=\"72\" font-size=\"13\" fill=\"%s\">Damaged file: %d "
        "problem%s, the first: ",
        kLeft, kGroupColour, map.problemCount, map.problemCount == 1 ? "" : "s");
    svg.text(map.firstProblem);
    svg.raw("; the map shows what could be read</text>\n");
  }
}

// --- Axes, grid and scale bar ----------------------------------------------------
// A tick's value, with the rounding error of adding up steps near zero
// dropped, so that no tick reads "-0".
double tickValue(double value, double step) {
  return std::fabs(value) < step * 1e-6 ? 0.0 : value;
}

void writeAxes(Svg& svg, const Frame& frame, double fontSize) {
  double step = roundStep(frame.size / 7);
  int decimals = decimalsFor(step);
  double firstU = std::ceil(frame.uLow / step) * step;
  double firstV = std::ceil(frame.vLow / step) * step;
  double last = frame.size * (1 + 1e-9);
  svg.put("<g stroke=\"%s\" stroke-width=\"1\">\n", kGridColour);
  for (double u = firstU; u - frame.uLow <= last; u += step)
    svg.put("<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\"/>\n", frame.x(u), frame.top,
            frame.x(u), frame.bottom());
  for (double v = firstV; v - frame.vLow <= last; v += step)
    svg.put("<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\"/>\n", frame.left, frame.y(v),
            frame.right(), frame.y(v));
  svg.raw("</g>\n");
  svg.put(
      "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" "
      "stroke=\"#999\"/>\n",
      frame.left, frame.top, frame.pixels, frame.pixels);

  svg.put("<g font-size=\"%.0f\" fill=\"#444\">\n", fontSize);
  for (double u = firstU; u - frame.uLow <= last; u += step)
    svg.put("<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%.*f</text>\n", frame.x(u),
            frame.bottom() + fontSize + 4, decimals, tickValue(u, step));
  for (double v = firstV; v - frame.vLow <= last; v += step)
    svg.put("<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">%.*f</text>\n", frame.left - 5,
            frame.y(v) + fontSize / 3, decimals, tickValue(v, step));
  svg.raw("</g>\n");
}

void writeAxisNames(Svg& svg, const Frame& frame) {
  svg.put(
      "<g font-size=\"13\" fill=\"#444\"><text x=\"%.0f\" y=\"%.0f\" "
      "text-anchor=\"middle\">u</text><text x=\"%.0f\" y=\"%.0f\" "
      "text-anchor=\"start\">v</text></g>\n",
      frame.left + frame.pixels / 2, frame.bottom() + 34, frame.left + 6, frame.top + 16);
}

void writeScaleBar(Svg& svg, const Frame& frame, double y) {
  double length = roundStep(frame.size / 5);
  double pixels = length * frame.scale;
  double x = frame.left;
  svg.put(
      "<path fill=\"none\" stroke=\"#000\" stroke-width=\"2\" d=\"M%.1f %.1fV%.1fH%.1fV%.1f"
      "\"/>\n",
      x, y - 6, y, x + pixels, y - 6);
  svg.put("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" fill=\"#000\">%.*f working unit%s</text>\n",
          x + pixels + 8, y + 1, decimalsFor(length), length, length == 1 ? "" : "s");
}

// --- Records ---------------------------------------------------------------------
// The cells of a panel taken by glyphs and labels, so that a record number
// is written only where it covers nothing.
class LabelSpace {
 public:
  explicit LabelSpace(const Frame& frame) : frame_(frame) {}

  // Takes the cells of a box; unless forced, false and nothing taken when
  // one of them is taken already or the box leaves the panel.
  bool take(double x, double y, double width, double height, bool force) {
    if (!force && (x < frame_.left || y < frame_.top || x + width > frame_.right() ||
                   y + height > frame_.bottom()))
      return false;
    int c0 = cell(x - frame_.left), c1 = cell(x - frame_.left + width - 0.5);
    int r0 = cell(y - frame_.top), r1 = cell(y - frame_.top + height - 0.5);
    if (!force) {
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
          if (taken_[index(r, c)]) return false;
    }
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken_.set(index(r, c));
    return true;
  }

 private:
  static constexpr int kCell = 2;
  static constexpr int kCells = static_cast<int>(kMapSize) / kCell;

  static int cell(double offset) {
    return std::clamp(static_cast<int>(std::floor(offset / kCell)), 0, kCells - 1);
  }
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row) * kCells + static_cast<std::size_t>(column);
  }

  const Frame& frame_;
  std::bitset<static_cast<std::size_t>(kCells) * kCells> taken_;
};

void writeHalos(Svg& svg, const SceneryMap& map, const Panel& panel) {
  svg.put("<g fill=\"%s\" fill-opacity=\"0.8\">\n", kHaloColour);
  for (const MapRecord& record : map.records) {
    Point p = working(record.location);
    if (!record.inGroup || !panel.frame.shows(p, 3 * panel.glyphSize)) continue;
    svg.put("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"/>\n", panel.frame.x(p.u),
            panel.frame.y(p.v), panel.glyphSize * 2);
  }
  svg.raw("</g>\n");
}

void writeRecordTitle(Svg& svg, const SceneryMap& map, const MapRecord& record) {
  const scenery::SectionLayout& layout = scenery::sectionLayout(record.section);
  svg.put("<title>%s %d", layout.name, record.number);
  if (const char* name = kindName(record)) {
    svg.raw(": ");
    svg.text(std::string_view(name));
  }
  svg.raw(" at ");
  svg.location(record);
  svg.raw(roleText(record));
  if (record.inGroup) svg.put(", taken by a %s", map.groupOperation);
  svg.raw("</title>");
}

// The ordinary records of a section, those inside the group or the others.
void writeSection(Svg& svg, const SceneryMap& map, const Panel& panel, SectionKind section,
                  bool inGroup) {
  const SectionStyle& style = sectionStyle(section);
  svg.put("<g color=\"%s\" fill=\"%s\" stroke=\"#ffffff\" stroke-width=\"0.5\">\n", style.ink,
          style.fill);
  for (const MapRecord& record : map.records) {
    Point p = working(record.location);
    if (record.section != section || record.role != MapRole::Ordinary ||
        record.inGroup != inGroup || !panel.frame.shows(p, 2 * panel.glyphSize))
      continue;
    useGlyph(svg, panel.glyphs, recordGlyph(record), panel.frame.x(p.u), panel.frame.y(p.v));
    writeRecordTitle(svg, map, record);
    svg.raw("</use>\n");
  }
  svg.raw("</g>\n");
}

int digitCount(int number) {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

void writeLabels(Svg& svg, const SceneryMap& map, const Panel& panel) {
  if (!panel.labels) return;
  LabelSpace space(panel.frame);
  for (const MapRecord& record : map.records) {
    Point p = working(record.location);
    double half = record.role == MapRole::Ordinary ? panel.glyphSize : panel.markerSize;
    space.take(panel.frame.x(p.u) - half, panel.frame.y(p.v) - half, 2 * half, 2 * half, true);
  }
  constexpr double kDigitWidth = 5.6, kLabelHeight = 9;
  for (SectionKind section : kDrawOrder) {
    svg.put("<g font-size=\"9\" fill=\"%s\">\n", sectionStyle(section).ink);
    for (const MapRecord& record : map.records) {
      Point p = working(record.location);
      if (record.section != section || !panel.frame.shows(p, 0)) continue;
      double half = record.role == MapRole::Ordinary ? panel.glyphSize : panel.markerSize;
      double x = panel.frame.x(p.u) + half + 2.5, y = panel.frame.y(p.v) - kLabelHeight / 2;
      if (!space.take(x, y, digitCount(record.number) * kDigitWidth, kLabelHeight, false)) continue;
      svg.put("<text x=\"%.1f\" y=\"%.1f\">%d</text>\n", x, y + kLabelHeight - 1.5, record.number);
    }
    svg.raw("</g>\n");
  }
}

// --- Group, move, markers, centre -------------------------------------------------
struct PixelBox {
  double left, top, right, bottom;
};

PixelBox pixelBox(const Frame& frame, Point low, Point high) {
  return {frame.x(low.u), frame.y(high.v), frame.x(high.u), frame.y(low.v)};
}

// The rectangle dashed, its corners drawn solid so they show wherever the
// dashes fall.
void writeRectangle(Svg& svg, const PixelBox& box, const char* id, double width, const char* fill) {
  svg.put(
      "<rect id=\"%s\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
      "stroke-width=\"%.1f\" stroke-dasharray=\"9 5\" %s/>\n",
      id, box.left, box.top, box.right - box.left, box.bottom - box.top, width, fill);
  double arm = std::min({12.0, (box.right - box.left) / 3, (box.bottom - box.top) / 3});
  svg.put("<path fill=\"none\" stroke-width=\"%.1f\" stroke-linecap=\"square\" d=\"", width + 1);
  for (double x : {box.left, box.right})
    for (double y : {box.top, box.bottom}) {
      double dx = x == box.left ? arm : -arm, dy = y == box.top ? arm : -arm;
      svg.put("M%.1f %.1fH%.1fM%.1f %.1fV%.1f", x, y, x + dx, x, y, y + dy);
    }
  svg.raw("\"/>\n");
}

void writeGroup(Svg& svg, const SceneryMap& map, const Panel& panel, const char* id,
                const Counts& counts) {
  if (!map.group) return;
  const MapRectangle& g = *map.group;
  svg.put(
      "<g stroke=\"%s\"><title>The group: u %.4f to %.4f, v %.4f to %.4f; a %s takes %zu "
      "of its records</title>\n",
      kGroupColour, g.uMin, g.uMax, g.vMin, g.vMax, map.groupOperation, counts.inGroup);
  char fill[64];
  std::snprintf(fill, sizeof fill, "fill=\"%s\" fill-opacity=\"0.07\"", kGroupColour);
  writeRectangle(svg, pixelBox(panel.frame, {g.uMin, g.vMin}, {g.uMax, g.vMax}), id, 2, fill);
  svg.raw("</g>\n");
}

// An arrow from (x1, y1) that stops `gap` short of (x2, y2), so that its
// head points at a glyph there without hiding it.
void writeArrow(Svg& svg, double x1, double y1, double x2, double y2, double gap) {
  double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  if (length < 4) {
    svg.put("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"none\" stroke-width=\"2\"/>\n", x2, y2);
    return;
  }
  double ux = dx / length, uy = dy / length;
  if (length > 4 * gap) {
    x2 -= ux * gap;
    y2 -= uy * gap;
    length -= gap;
  }
  double head = std::min(14.0, length / 2);
  double bx = x2 - ux * head, by = y2 - uy * head, wing = head * 0.45;
  svg.put("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke-width=\"2.5\"/>\n", x1, y1,
          bx, by);
  svg.put("<path stroke=\"none\" d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fZ\"/>\n", x2, y2, bx - uy * wing,
          by + ux * wing, bx + uy * wing, by - ux * wing);
}

void writeMove(Svg& svg, const SceneryMap& map, const Panel& panel) {
  if (!map.move) return;
  Point from = working(map.move->from), to = working(map.move->to);
  if (std::optional<std::array<Point, 2>> corners = movedGroup(map)) {
    svg.put(
        "<g stroke=\"%s\" stroke-opacity=\"0.6\"><title>Where a Move puts the "
        "group</title>\n",
        kGroupColour);
    writeRectangle(svg, pixelBox(panel.frame, (*corners)[0], (*corners)[1]), "moved-group", 1.2,
                   "fill=\"none\"");
    svg.raw("</g>\n");
  }
  svg.put(
      "<g stroke=\"%s\" fill=\"%s\"><title>A Move: from %.4f:%.4f to %.4f:%.4f, by "
      "%+.4f:%+.4f</title>\n",
      kMoveColour, kMoveColour, from.u, from.v, to.u, to.v, to.u - from.u, to.v - from.v);
  const Frame& f = panel.frame;
  writeArrow(svg, f.x(from.u), f.y(from.v), f.x(to.u), f.y(to.v), panel.markerSize + 2);
  svg.raw("</g>\n");
}

void writeMarkers(Svg& svg, const SceneryMap& map, const Panel& panel) {
  for (const MapRecord& record : map.records) {
    if (record.role == MapRole::Ordinary) continue;
    const char* colour = record.role == MapRole::BoundaryMarker ? kGroupColour : kMoveColour;
    Point p = working(record.location);
    svg.put("<g color=\"%s\" fill=\"%s\" stroke=\"#ffffff\" stroke-width=\"0.8\">", colour, colour);
    useGlyph(svg, panel.markerGlyphs, recordGlyph(record), panel.frame.x(p.u), panel.frame.y(p.v));
    writeRecordTitle(svg, map, record);
    svg.raw("</use></g>\n");
  }
}

// Records at one place hide each other: the place gets their count.
void writeStacks(Svg& svg, const SceneryMap& map, const Panel& panel) {
  std::vector<Stack> stacks = stacksOf(map);
  if (stacks.empty()) return;
  svg.raw(
      "<g class=\"stacks\" font-size=\"10\" font-weight=\"bold\" fill=\"#000\" "
      "stroke=\"#fff\" stroke-width=\"2.5\" paint-order=\"stroke\" text-anchor=\"end\">\n");
  for (const Stack& stack : stacks) {
    Point p = working(stack.at);
    if (!panel.frame.shows(p, 0)) continue;
    double half = std::max(panel.glyphSize, panel.markerSize);
    svg.put("<text x=\"%.1f\" y=\"%.1f\"><title>%zu records at %.4f:%.4f</title>&#xD7;%zu</text>\n",
            panel.frame.x(p.u) - half - 1, panel.frame.y(p.v) - half + 2, stack.records, p.u, p.v,
            stack.records);
  }
  svg.raw("</g>\n");
}

void writeCentre(Svg& svg, const SceneryMap& map, const Panel& panel) {
  if (!map.centre || !panel.frame.shows(working(*map.centre), 0)) return;
  Point c = working(*map.centre);
  double x = panel.frame.x(c.u), y = panel.frame.y(c.v);
  svg.put(
      "<g id=\"%s\" stroke=\"#000\" stroke-width=\"1.2\" fill=\"none\"><title>%s at "
      "%.4f:%.4f</title><circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\"/><path d=\"M%.1f "
      "%.1fH%.1fM%.1f %.1fV%.1f\"/></g>\n",
      map.cutFile ? "reference-point" : "centre", centreName(map), c.u, c.v, x, y, x - 10, y,
      x + 10, x, y - 10, y + 10);
  if (!map.cutFile) return;
  // The name on the side of the point that has room for it.
  bool left = x + 110 > panel.frame.right();
  svg.put(
      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#000\" text-anchor=\"%s\">"
      "reference point</text>\n",
      left ? x - 12 : x + 12, y - 6, left ? "end" : "start");
}

// --- Changes since the older file ------------------------------------------------
// The old places of moved records, faint, under everything else.
void writeOldPlaces(Svg& svg, const SceneryMap& map, const Panel& panel) {
  if (map.changes == nullptr) return;
  svg.raw("<g id=\"old-places\" opacity=\"0.35\">\n");
  for (const MapMovedRecord& moved : map.changes->moved) {
    Point p = working(moved.from.location);
    if (!panel.frame.shows(p, 2 * panel.glyphSize)) continue;
    const SectionStyle& style = sectionStyle(moved.from.section);
    svg.put("<g color=\"%s\" fill=\"%s\">", style.ink, style.fill);
    useGlyph(svg, panel.glyphs, recordGlyph(moved.from), panel.frame.x(p.u), panel.frame.y(p.v));
    svg.put("<title>%s %d of ", scenery::sectionLayout(moved.from.section).name, moved.from.number);
    svg.text(map.changes->oldFileName);
    svg.raw(" at ");
    svg.location(moved.from);
    svg.put(", moved by %+.4f:%+.4f</title></use></g>\n", moved.du, moved.dv);
  }
  svg.raw("</g>\n");
}

// An arrow from each moved record's old place to its new one, in the ink
// of its section; a cross at each removed record's old place; a ring
// round each added record.
void writeChangeMarks(Svg& svg, const SceneryMap& map, const Panel& panel) {
  if (map.changes == nullptr) return;
  const Frame& f = panel.frame;
  svg.raw("<g id=\"moves\">\n");
  for (const MapMovedRecord& moved : map.changes->moved) {
    Point from = working(moved.from.location), to = working(map.records[moved.to].location);
    if (!f.shows(from, 0) && !f.shows(to, 0)) continue;
    const char* ink = sectionStyle(moved.from.section).ink;
    svg.put("<g stroke=\"%s\" fill=\"%s\">", ink, ink);
    writeArrow(svg, f.x(from.u), f.y(from.v), f.x(to.u), f.y(to.v), panel.glyphSize + 2);
    svg.raw("</g>\n");
  }
  svg.raw("</g>\n<g id=\"removed\" fill=\"none\" stroke-width=\"2\">\n");
  double arm = std::max(4.0, panel.glyphSize * 1.2);
  for (const MapRecord& record : map.changes->removed) {
    Point p = working(record.location);
    if (!f.shows(p, arm)) continue;
    double x = f.x(p.u), y = f.y(p.v);
    svg.put("<path stroke=\"%s\" d=\"M%.1f %.1fL%.1f %.1fM%.1f %.1fL%.1f %.1f\"><title>%s %d of ",
            sectionStyle(record.section).ink, x - arm, y - arm, x + arm, y + arm, x - arm, y + arm,
            x + arm, y - arm, scenery::sectionLayout(record.section).name, record.number);
    svg.text(map.changes->oldFileName);
    svg.raw(" at ");
    svg.location(record);
    svg.raw(", removed</title></path>\n");
  }
  svg.put("</g>\n<g id=\"added\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\">\n", kAddedColour);
  for (std::size_t index : map.changes->added) {
    Point p = working(map.records[index].location);
    if (!f.shows(p, arm)) continue;
    svg.put("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"/>\n", f.x(p.u), f.y(p.v), arm + 1);
  }
  svg.raw("</g>\n");
}

void writePanel(Svg& svg, const SceneryMap& map, const Panel& panel, const char* groupId,
                const Counts& counts) {
  writeOldPlaces(svg, map, panel);
  // The group's records over the others, so that a crowd cannot hide them.
  for (SectionKind section : kDrawOrder) writeSection(svg, map, panel, section, false);
  writeHalos(svg, map, panel);
  for (SectionKind section : kDrawOrder) writeSection(svg, map, panel, section, true);
  writeChangeMarks(svg, map, panel);
  writeLabels(svg, map, panel);
  writeGroup(svg, map, panel, groupId, counts);
  writeMove(svg, map, panel);
  writeMarkers(svg, map, panel);
  writeStacks(svg, map, panel);
  writeCentre(svg, map, panel);
}

void writeDetail(Svg& svg, const SceneryMap& map, const Panel& detail, const Counts& counts) {
  const Frame& f = detail.frame;
  svg.put(
      "<text x=\"%.0f\" y=\"%.0f\" font-size=\"13\" font-weight=\"bold\" fill=\"#000\">The "
      "group at a larger scale</text>\n",
      f.left, f.top - 10);
  writeAxes(svg, f, 10);
  svg.raw("<g clip-path=\"url(#detail-area)\">\n");
  writePanel(svg, map, detail, "detail-group", counts);
  svg.raw("</g>\n");
  writeScaleBar(svg, f, f.bottom() + 40);
}

// --- Legend -------------------------------------------------------------------------
class Legend {
 public:
  Legend(Svg& svg, double left) : svg_(svg), left_(left) {}

  void heading(const char* text) {
    y_ += 8;
    svg_.put(
        "<text x=\"%.0f\" y=\"%.0f\" font-size=\"13\" font-weight=\"bold\" fill=\"#000\">%s"
        "</text>\n",
        left_, y_, text);
    y_ += 18;
  }
  // A glyph in a colour, its text and a count.
  void glyphLine(Glyph glyph, const char* fill, const char* ink, const char* text,
                 std::size_t count) {
    svg_.put("<g color=\"%s\" fill=\"%s\" stroke=\"#ffffff\" stroke-width=\"0.5\">", ink, fill);
    useGlyph(svg_, kLegendGlyphs, glyph, left_ + 8, y_ - 4);
    svg_.raw("</use></g>");
    line(text, count);
  }
  void line(const char* text, std::size_t count = kNoCount) {
    svg_.put("<text x=\"%.0f\" y=\"%.0f\" font-size=\"12\" fill=\"#222\">%s", left_ + 22, y_, text);
    if (count != kNoCount) svg_.put(" (%zu)", count);
    svg_.raw("</text>\n");
    y_ += 17;
  }
  void note(const char* text) {
    y_ += 8;
    svg_.put(
        "<text x=\"%.0f\" y=\"%.0f\" font-size=\"12\" font-style=\"italic\" fill=\"#555\">%s"
        "</text>\n",
        left_, y_, text);
    y_ += 17;
  }
  // Where the symbol of the next line is drawn.
  double symbolX() const { return left_ + 8; }
  double symbolY() const { return y_ - 4; }

 private:
  static constexpr std::size_t kNoCount = static_cast<std::size_t>(-1);

  Svg& svg_;
  double left_;
  double y_ = kMapTop;
};

void writeSectionLegend(Legend& legend, const Counts& counts) {
  legend.heading("Sections");
  for (const scenery::SectionLayout& layout : scenery::kSections) {
    const SectionStyle& style = sectionStyle(layout.kind);
    bool kinds = layout.kind == SectionKind::Navaids || layout.kind == SectionKind::Objects;
    char text[40];
    std::snprintf(text, sizeof text, "%d %s", layout.number, layout.name);
    legend.glyphLine(kinds ? Glyph::Deciduous : style.glyph, style.fill, style.ink, text,
                     counts.perSection[static_cast<std::size_t>(layout.kind)]);
  }
}

void writeGroupLegend(Svg& svg, Legend& legend, const SceneryMap& map, const Counts& counts) {
  legend.heading("Group");
  if (map.group) {
    double x = legend.symbolX(), y = legend.symbolY();
    svg.put(
        "<rect x=\"%.0f\" y=\"%.0f\" width=\"16\" height=\"11\" fill=\"%s\" "
        "fill-opacity=\"0.07\" stroke=\"%s\" stroke-width=\"2\" stroke-dasharray=\"5 3\"/>\n",
        x - 8, y - 6, kGroupColour, kGroupColour);
    legend.line("rectangle of the boundary markers");
    svg.put("<circle cx=\"%.0f\" cy=\"%.0f\" r=\"7\" fill=\"%s\"/>\n", legend.symbolX(),
            legend.symbolY(), kHaloColour);
    char taken[48];
    std::snprintf(taken, sizeof taken, "record a %s takes", map.groupOperation);
    legend.line(taken, counts.inGroup);
  } else {
    legend.line("no group in this file");
  }
  if (counts.boundaryMarkers > 0) {
    svg.put("<g color=\"%s\" fill=\"%s\">", kGroupColour, kGroupColour);
    useGlyph(svg, kLegendGlyphs, Glyph::RadioTower, legend.symbolX(), legend.symbolY());
    svg.raw("</use></g>");
    legend.line("boundary marker", counts.boundaryMarkers);
  }
  if (counts.keyPointMarkers > 0) {
    svg.put("<g color=\"%s\" fill=\"%s\">", kMoveColour, kMoveColour);
    useGlyph(svg, kLegendGlyphs, Glyph::Windsock, legend.symbolX(), legend.symbolY());
    svg.raw("</use></g>");
    legend.line("key point marker", counts.keyPointMarkers);
  }
  if (map.move) {
    svg.put("<g stroke=\"%s\" fill=\"%s\">", kMoveColour, kMoveColour);
    writeArrow(svg, legend.symbolX() - 8, legend.symbolY(), legend.symbolX() + 9, legend.symbolY(),
               0);
    svg.raw("</g>");
    legend.line("a Move, from the reference point");
  }
  if (movedGroup(map)) {
    svg.put(
        "<g stroke=\"%s\" stroke-opacity=\"0.6\" fill=\"none\"><rect x=\"%.0f\" y=\"%.0f\" "
        "width=\"16\" height=\"11\" stroke-width=\"1.2\" stroke-dasharray=\"5 3\"/></g>\n",
        kGroupColour, legend.symbolX() - 8, legend.symbolY() - 6);
    legend.line("where a Move puts the group");
  }
  if (counts.stacks > 0) {
    svg.put(
        "<text x=\"%.0f\" y=\"%.0f\" font-size=\"10\" font-weight=\"bold\" "
        "text-anchor=\"middle\">&#xD7;3</text>",
        legend.symbolX(), legend.symbolY() + 4);
    legend.line("records at one place, how many", counts.stacks);
  }
  if (map.centre) {
    svg.put(
        "<g stroke=\"#000\" stroke-width=\"1.2\" fill=\"none\"><circle cx=\"%.0f\" cy=\"%.0f\" "
        "r=\"5\"/></g>",
        legend.symbolX(), legend.symbolY());
    legend.line(map.cutFile ? "reference point of the CUT file" : "scenery centre");
  }
  legend.note("Hover over a glyph to see its record.");
}

// The shapes of navaids, objects and SEE objects, in grey: their colour is
// their section's.
void writeKindLegend(Legend& legend, const Counts& counts) {
  legend.heading("Kinds, in their section's colour");
  constexpr auto kFirstKind = static_cast<std::size_t>(Glyph::SeeObject);
  bool any = false;
  for (std::size_t i = kFirstKind; i < kGlyphCount; ++i) {
    if (counts.perGlyph[i] == 0) continue;
    any = true;
    legend.glyphLine(static_cast<Glyph>(i), "#666666", "#444444",
                     glyphShape(static_cast<Glyph>(i)).legend, counts.perGlyph[i]);
  }
  if (!any) legend.line("no navaids, objects or SEE objects");
}

void writeChangesLegend(Svg& svg, Legend& legend, const MapChanges& changes) {
  legend.heading("Changes from the older file");
  double x = legend.symbolX(), y = legend.symbolY();
  svg.put("<g stroke=\"#444444\" fill=\"#444444\">");
  writeArrow(svg, x - 8, y, x + 9, y, 0);
  svg.raw("</g>");
  legend.line("moved: from its old place, faint", changes.moved.size());
  x = legend.symbolX();
  y = legend.symbolY();
  svg.put(
      "<path fill=\"none\" stroke=\"#444444\" stroke-width=\"2\" d=\"M%.0f %.0fL%.0f %.0fM%.0f "
      "%.0fL%.0f %.0f\"/>",
      x - 5, y - 5, x + 5, y + 5, x - 5, y + 5, x + 5, y - 5);
  legend.line("removed, at its old place", changes.removed.size());
  svg.put(
      "<circle cx=\"%.0f\" cy=\"%.0f\" r=\"6\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>",
      legend.symbolX(), legend.symbolY(), kAddedColour);
  legend.line("added", changes.added.size());
  legend.line("reordered, not drawn", changes.reordered);
}

void writeLegend(Svg& svg, const SceneryMap& map, const Counts& counts) {
  Legend first(svg, kLegendLeft);
  writeSectionLegend(first, counts);
  writeGroupLegend(svg, first, map, counts);
  Legend second(svg, kLegendLeft + kLegendColumn);
  writeKindLegend(second, counts);
  if (map.changes != nullptr) writeChangesLegend(svg, second, *map.changes);
}

}  // namespace

void writeXmlText(std::FILE* out, std::span<const std::uint8_t> text) {
  for (std::uint8_t byte : text) {
    switch (byte) {
      case '&':
        std::fputs("&amp;", out);
        break;
      case '<':
        std::fputs("&lt;", out);
        break;
      case '>':
        std::fputs("&gt;", out);
        break;
      case '"':
        std::fputs("&quot;", out);
        break;
      case '\\':
        std::fputs("\\\\", out);
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F)
          std::fprintf(out, "\\x%02X", static_cast<unsigned>(byte));
        else
          std::fputc(byte, out);
    }
  }
}

void writeSvgMap(const SceneryMap& map, std::FILE* out) {
  Svg svg(out);
  Counts counts = countRecords(map);
  Panel whole = mapPanel(map);
  std::optional<Panel> detail = detailPanel(map, whole);
  // The detail shows the markers large; on the map they would hide the
  // group.
  if (detail) whole.markerSize = whole.glyphSize;
  writeStart(svg, whole, detail);
  writeTitle(svg, map, counts);
  writeAxes(svg, whole.frame, 11);
  writeAxisNames(svg, whole.frame);
  writeScaleBar(svg, whole.frame, whole.frame.bottom() + 58);
  writePanel(svg, map, whole, "group", counts);
  if (detail) writeDetail(svg, map, *detail, counts);
  writeLegend(svg, map, counts);
  svg.raw("</svg>\n");
}

}  // namespace lister
