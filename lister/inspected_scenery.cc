/*
 * Turns the bytes of a scenery file into one InspectedScenery. inspect() copies the header, then
 * lets the structure walk drive Collector, which appends records, counts them per section and
 * notes markers. From those markers each operation gets a preview with its own settled copy and
 * its group, and a last pass stores what each ready operation does with each record. The order
 * matters: roles and previews need the finished marker scan, and the decisions need the previews.
 * The reading functions at the end supply the bytes up to a fixed limit.
 */
#include "lister/inspected_scenery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "lister/source_file.h"
#include "scenery/record_stream.h"

namespace lister {
namespace {

using scenery::Bytes;
using scenery::Operation;
using scenery::SectionKind;

// Far beyond what any offset or record of the format can reach; a longer
// file is looked at up to here.
constexpr std::size_t kReadLimit = std::size_t{1} << 24;

// REQUIRES: `bytes` holds at least head.size() bytes even when the record itself is shorter, since
// the head copy takes that many without looking at the length.
InspectedRecord inspectedRecord(SectionKind section, int number, std::uint32_t offset,
                                Bytes bytes) {
  // The empty braces zero what is not set below: the navaid fields outside Navaids, the object
  // kind outside Objects, and the actions, which decideRecords leaves alone for an operation that
  // is not ready.
  InspectedRecord record{};
  record.section = section;
  record.number = number;
  record.offset = offset;
  record.kind = scenery::recordKind(bytes);
  record.length = scenery::recordLength(bytes);
  record.coarseU = scenery::recordCoarseU(bytes);
  record.coarseV = scenery::recordCoarseV(bytes);
  record.location = scenery::recordLocation(section, bytes);
  record.coarseOnly = scenery::isCoarseOnly(section, bytes);
  record.seeObject = scenery::isSeeObjectRecord(section, bytes);
  record.name = scenery::recordKindName(section, bytes);
  if (section == SectionKind::Navaids) {
    record.navaidKind = scenery::navaidKind(bytes);
    record.markerType = scenery::markerType(bytes);
  }
  if (section == SectionKind::Objects) record.objectKind = scenery::objectKind(bytes);
  std::copy_n(bytes.begin(), record.head.size(), record.head.begin());
  return record;
}

// Collects the records of the walk and scans the Objects section for
// markers as the editor does, in file order.
class Collector final : public scenery::StructureVisitor {
 public:
  explicit Collector(InspectedScenery& scenery) : scenery_(scenery) {}

  void record(SectionKind section, int number, std::uint32_t offset, Bytes bytes) override {
    InspectedSection& listed = scenery_.sections[static_cast<std::size_t>(section)];
    // The first record of a section fixes where its run starts: with 5 records collected before
    // it, `first` is 5. This relies on the walk handing over a section's records one after
    // another.
    if (listed.count == 0) listed.first = scenery_.records.size();
    ++listed.count;
    scenery_.records.push_back(inspectedRecord(section, number, offset, bytes));
    // The scan keeps each marker's place: its index in `records`.
    if (section == SectionKind::Objects && !scenery_.given)
      scenery::noteMarker(scenery_.markers, bytes, scenery_.records.size() - 1);
  }

 private:
  InspectedScenery& scenery_;
};

// Leaves the description empty when its offset lies at or past the end of the file; without a zero
// byte it takes all that remains.
void readDescription(InspectedScenery& scenery, Bytes file) {
  std::size_t at = scenery.header.descriptionOffset();
  if (at >= file.size()) return;
  Bytes rest = file.subspan(at);
  auto end = std::find(rest.begin(), rest.end(), 0);
  scenery.description.assign(rest.begin(), end);
}

// The operation's rules on the markers found, or the given points placed
// for it as KELDRIN places them.
scenery::MarkerCheck settledMarkers(const InspectedScenery& scenery,
                                    const PreviewedOperation& operation,
                                    OperationPreview& preview) {
  // The rules work on the preview's own copy, so the plain scan in scenery.markers stays unchanged
  // for the next operation.
  if (!scenery.given) {
    preview.markers = scenery.markers;
    return scenery::settleMarkers(preview.markers, operation.operation, operation.reorder);
  }
  const scenery::GivenGroup& given = *scenery.given;
  // A move counts as given only with both of its ends; `from` without `to` sets no bit.
  unsigned have = (given.rectangle ? scenery::kGivenRectangle : 0u) |
                  (given.from && given.to ? scenery::kGivenMove : 0u) |
                  (given.keyPoint ? scenery::kGivenKeyPoint : 0u);
  // What is needed but not given stays set: needing rectangle and move with only the rectangle
  // given leaves kGivenMove, which notReadyText words as "needs --from and --to".
  preview.unsetPoints = scenery::givenPointsNeeded(operation.operation, operation.reorder) & ~have;
  return scenery::placeGivenGroup(preview.markers, given, operation.operation, operation.reorder);
}

// The markers, key point and group of one operation.
OperationPreview previewOf(const InspectedScenery& scenery, std::size_t index) {
  OperationPreview preview;
  preview.operation = scenery::kOperationNames[index];
  preview.index = index;
  const PreviewedOperation& operation = preview.operation;
  // This call also fills preview.markers and unsetPoints, so ready() and groupOf below must come
  // after it.
  scenery::MarkerCheck check = settledMarkers(scenery, operation, preview);
  preview.missing = check.missing;
  preview.keyPoint = check.referencePoint;
  // A ready Paste without reorder uses the KeyPoint1 slot in place of the check's reference point;
  // if it is not ready, that slot is not read.
  if (operation.operation == Operation::Paste && !operation.reorder && preview.ready())
    preview.keyPoint = preview.markers.keyPoint1.location();
  // The role is looked up in the plain scan, not in the settled copy, and KeyPoint2 wins when both
  // are filled. Given points come from no record, so the role then stays None.
  if (preview.keyPoint && !scenery.given)
    preview.keyPointRole =
        scenery.markerRecord(MarkerRole::KeyPoint2) ? MarkerRole::KeyPoint2 : MarkerRole::KeyPoint1;
  preview.group = scenery::groupOf(preview.markers, operation.operation);
  return preview;
}

// A record's bytes in the file, as the walk found them whole.
Bytes recordBytes(Bytes file, const InspectedRecord& record) {
  // Both limits keep subspan inside the file: a record at 100 of length 50 in a file of 120 bytes
  // gives 20 bytes, and an offset past the end gives none.
  std::size_t at = std::min<std::size_t>(record.offset, file.size());
  return file.subspan(at, std::min<std::size_t>(record.length, file.size() - at));
}

// What each ready operation does with each record, by the editor's rule,
// with everything selected; and the counts of the records each one takes.
void decideRecords(InspectedScenery& scenery, Bytes file) {
  scenery::CategorySelection everything;
  everything.selectAll();
  auto buffer = std::make_unique<scenery::RecordBuffer>();
  // With records in the outer loop, each one is loaded into the shared buffer once and then judged
  // for each ready preview.
  for (InspectedRecord& record : scenery.records) {
    buffer->takeRecord(recordBytes(file, record));
    for (OperationPreview& preview : scenery.previews) {
      if (!preview.ready()) continue;
      const scenery::PassRule rule{preview.operation.operation, everything, preview.markers,
                                   preview.group};
      record.actions[preview.index] =
          scenery::decideRecord(rule, record.section, buffer->bytes()).action;
      // takes() reads the action just stored, so this test has to follow the assignment.
      if (!preview.takes(record)) continue;
      ++preview.sectionCounts[static_cast<std::size_t>(record.section)];
      if (record.section != SectionKind::Objects) continue;
      // Kinds with a type index go to typeCounts and the rest to untypedObjects, so together these
      // add up to the Objects entry of sectionCounts.
      if (std::optional<int> type = scenery::objectTypeIndex(record.objectKind))
        ++preview.typeCounts[static_cast<std::size_t>(*type)];
      else
        ++preview.untypedObjects;
    }
  }
}

}  // namespace

// Missing markers are reported before unset points; a ready operation gives an empty string.
std::string OperationPreview::notReadyText() const {
  if (missing != scenery::MissingMarkers::None) return scenery::missingMarkersText(missing);
  if (unsetPoints == 0) return "";
  std::vector<const char*> names;
  if (unsetPoints & scenery::kGivenRectangle) names.push_back("--rectangle");
  if (unsetPoints & scenery::kGivenMove) names.insert(names.end(), {"--from", "--to"});
  if (unsetPoints & scenery::kGivenKeyPoint) names.push_back("--key-point");
  std::string text;
  // Commas go between the names and "and" before the last: "--rectangle, --from and --to" for
  // three, "--from and --to" for two.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return "needs " + text;
}

// Looking only at the second boundary slot relies on the scan filling Boundary1 first; moveKnown
// does the same with the key points.
bool InspectedScenery::rectangleKnown() const {
  return given ? given->rectangle.has_value() : markerRecord(MarkerRole::Boundary2) != nullptr;
}

bool InspectedScenery::moveKnown() const {
  return given ? given->from && given->to : markerRecord(MarkerRole::KeyPoint2) != nullptr;
}

// The pointer leads into `records`, so it holds only until that vector grows. The slot's place is
// an index, which stays right while the walk is still appending.
const InspectedRecord* InspectedScenery::markerRecord(MarkerRole role) const {
  // Given points fill no slot from a record.
  if (role == MarkerRole::None || given || !markers.slot(role).filled) return nullptr;
  return &records[markers.slot(role).place];
}

const OperationPreview& InspectedScenery::preview(Operation operation, bool reorder) const {
  for (const OperationPreview& preview : previews)
    if (preview.operation.operation == operation && preview.operation.reorder == reorder)
      return preview;
  // An operation without a preview falls back on the first one. front() needs `previews` filled,
  // as inspect() leaves it.
  return previews.front();
}

const scenery::Problem* InspectedScenery::objectsDamage() const {
  // Problems are ordered by offset, so the first match is the earliest one. Other kinds, and the
  // same kinds in other sections, are passed over.
  for (const scenery::Problem& problem : problems) {
    switch (problem.kind) {
      case scenery::ProblemKind::SectionOffsetOutsideFile:
      case scenery::ProblemKind::RecordLengthOutOfRange:
      case scenery::ProblemKind::RecordPastNextSection:
      case scenery::ProblemKind::RecordPastEndOfFile:
      case scenery::ProblemKind::MissingEndByte:
        if (problem.section == SectionKind::Objects) return &problem;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

InspectedScenery inspect(const std::string& fileName, Bytes file,
                         const scenery::GivenGroup* given) {
  InspectedScenery scenery;
  scenery.fileName = fileName;
  // Has to be set before the walk, because Collector checks it to leave the marker scan out.
  if (given != nullptr) scenery.given = *given;
  scenery.fileSize = static_cast<std::uint32_t>(file.size());
  // The kinds are set even when the header is too short to read; the offsets then stay 0.
  for (std::size_t i = 0; i < scenery::kSectionCount; ++i)
    scenery.sections[i].kind = scenery::kSections[i].kind;
  scenery.headerRead = file.size() >= scenery::kHeaderSize;
  if (scenery.headerRead) {
    std::copy_n(file.begin(), scenery::kHeaderSize, scenery.header.bytes.begin());
    for (InspectedSection& section : scenery.sections)
      section.offset = scenery.header.sectionOffset(section.kind);
    readDescription(scenery, file);
  }
  // Every record is at least a 7-byte head.
  scenery.records.reserve(file.size() / scenery::kRecordHeadSize + 1);
  Collector collector(scenery);
  scenery.problems = scenery::walkStructure(file, collector);
  // Roles wait until the walk is over and the slots are final. With given points markerRecord
  // returns null, so no record gets a role.
  for (MarkerRole role : scenery::kMarkerRoles)
    if (scenery.markerRecord(role) != nullptr)
      scenery.records[scenery.markers.slot(role).place].markerRole = role;
  // Given points stand where Move places them: the rectangle and the shift.
  if (given != nullptr) scenery::placeGivenGroup(scenery.markers, *given, Operation::Move, false);
  // Extent and delta come from the markers before any operation's rules, or from the given points
  // placed just above.
  scenery.extent = scenery::groupExtent(scenery.markers);
  scenery.delta = scenery::moveDelta(scenery.markers);
  for (std::size_t index = 0; index < kPreviewCount; ++index)
    scenery.previews.push_back(previewOf(scenery, index));
  // Comes last because it reads each preview's markers and group and adds to its counts.
  decideRecords(scenery, file);
  return scenery;
}

std::optional<std::vector<std::uint8_t>> readSceneryStream(std::FILE* in, int& error) {
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 1 << 16> block;
  std::size_t got;
  // The limit is checked before each block. It equals 256 blocks of 65536 bytes, so a longer file
  // read in full blocks stops at 16777216 bytes, the length readInspected tests for.
  while (bytes.size() < kReadLimit && (got = std::fread(block.data(), 1, block.size(), in)) > 0)
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
  // fread returns 0 at the end and on failure alike, and the error flag tells them apart. After a
  // failure the bytes already read are dropped.
  if (!std::ferror(in)) return bytes;
  // Saved first, before another library call can change errno.
  error = errno;
  std::clearerr(in);
  return std::nullopt;
}

namespace {

// The file's bytes as far as the lister looks, and its size as the system
// gives it.
std::optional<std::vector<std::uint8_t>> readCapped(const std::string& fileName, int& error,
                                                    std::uint64_t& size) {
  // The pointer closes the file on leaving, whether or not the read succeeds; when the open fails
  // it is null and fclose is not called.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(openSourceFile(fileName, size, error),
                                                     &std::fclose);
  if (!in) return std::nullopt;
  return readSceneryStream(in.get(), error);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readSceneryBytes(const std::string& fileName, int& error) {
  std::uint64_t size = 0;
  return readCapped(fileName, error, size);
}

std::optional<InspectedScenery> readInspected(const std::string& fileName, int& error,
                                              const scenery::GivenGroup* given) {
  std::uint64_t size = 0;
  std::optional<std::vector<std::uint8_t>> bytes = readCapped(fileName, error, size);
  if (!bytes) return std::nullopt;
  // inspect() sees only the bytes read, so fileSize is their count until the check below corrects
  // it for a file cut off at the limit.
  InspectedScenery scenery = inspect(fileName, *bytes, given);
  // Read to its end, the file is what was read; cut off at the limit, it
  // is as long as the system says.
  if (bytes->size() >= kReadLimit) scenery.fileSize = std::max<std::uint64_t>(size, bytes->size());
  return scenery;
}

}  // namespace lister
