#include "lister/diff_matching.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lister/diff_sequence.h"

namespace lister {
namespace {

using scenery::Bytes;
using scenery::SectionKind;

// --- Record keys ---------------------------------------------------------------
// Each record is compared whole and without its place; a 64-bit hash of
// each form makes most comparisons one compare, and the bytes decide.

// Whether a byte of a record is part of where it is: the coarse words and,
// unless the record keeps its position in them, the body Location.
bool isPlaceByte(const scenery::SectionLayout& layout, bool coarseOnly, std::size_t at) {
  if (at >= scenery::kCoarseUAt && at < scenery::kRecordHeadSize) return true;
  if (coarseOnly) return false;
  return (at >= layout.uAt && at < layout.uAt + 4) || (at >= layout.vAt && at < layout.vAt + 4);
}

struct KeyedRecord {
  Bytes bytes;
  std::uint64_t whole;      // hash of every byte
  std::uint64_t placeless;  // hash with the place bytes taken as zero
  bool coarseOnly;
};

constexpr std::uint64_t kHashStart = 14695981039346656037ULL;
constexpr std::uint64_t kHashFactor = 1099511628211ULL;

KeyedRecord keyed(const scenery::SectionLayout& layout, const InspectedRecord& record, Bytes file) {
  KeyedRecord key{file.subspan(record.offset, record.length), kHashStart, kHashStart,
                  record.coarseOnly};
  for (std::size_t at = 0; at < key.bytes.size(); ++at) {
    std::uint8_t byte = key.bytes[at];
    key.whole = (key.whole ^ byte) * kHashFactor;
    key.placeless =
        (key.placeless ^ (isPlaceByte(layout, key.coarseOnly, at) ? 0 : byte)) * kHashFactor;
  }
  return key;
}

// Orders records by their bytes, the hash first: 0 when they are equal.
int compareWhole(const KeyedRecord& a, const KeyedRecord& b) {
  if (a.whole != b.whole) return a.whole < b.whole ? -1 : 1;
  if (a.bytes.size() != b.bytes.size()) return a.bytes.size() < b.bytes.size() ? -1 : 1;
  return std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size());
}

// Orders records by their bytes apart from their places. Records equal
// so far agree in the bytes that say whether they are coarse-only, so
// either one's rule masks both.
int comparePlaceless(const scenery::SectionLayout& layout, const KeyedRecord& a,
                     const KeyedRecord& b) {
  if (a.placeless != b.placeless) return a.placeless < b.placeless ? -1 : 1;
  if (a.bytes.size() != b.bytes.size()) return a.bytes.size() < b.bytes.size() ? -1 : 1;
  for (std::size_t at = 0; at < a.bytes.size(); ++at) {
    if (a.bytes[at] == b.bytes[at] || isPlaceByte(layout, a.coarseOnly, at)) continue;
    return a.bytes[at] < b.bytes[at] ? -1 : 1;
  }
  return 0;
}

// --- Matching one section ------------------------------------------------------
enum class Fate : std::uint8_t { Open, Unchanged, Reordered, Moved };

// The working state of the matching, sized for the larger file once and
// used for every section.
class SectionMatching {
 public:
  SectionMatching(const DiffSide& old, const DiffSide& now) : old_(old), now_(now) {
    keyAll(old, oldKeys_);
    keyAll(now, newKeys_);
    oldFate_.resize(oldKeys_.size());
    newFate_.resize(newKeys_.size());
    partner_.resize(oldKeys_.size());
    openOld_.reserve(oldKeys_.size());
    openNew_.reserve(newKeys_.size());
    oldGaps_.reserve(oldKeys_.size());
    newGaps_.reserve(newKeys_.size());
  }

  SectionDiff match(SectionKind section);

 private:
  static void keyAll(const DiffSide& side, std::vector<KeyedRecord>& keys) {
    keys.reserve(side.scenery.records.size());
    for (const InspectedRecord& record : side.scenery.records)
      keys.push_back(keyed(scenery::sectionLayout(record.section), record, side.file));
  }

  void pair(std::size_t i, std::size_t j, Fate fate) {
    oldFate_[oldFirst_ + i] = newFate_[newFirst_ + j] = fate;
    partner_[oldFirst_ + i] = j;
  }
  const KeyedRecord& oldKey(std::size_t i) const { return oldKeys_[oldFirst_ + i]; }
  const KeyedRecord& newKey(std::size_t j) const { return newKeys_[newFirst_ + j]; }
  bool oldOpen(std::size_t i) const { return oldFate_[oldFirst_ + i] == Fate::Open; }
  bool newOpen(std::size_t j) const { return newFate_[newFirst_ + j] == Fate::Open; }

  void matchUnchanged();
  void collectOpen();
  template <class Compare>
  void pairEqual(Compare compare, Fate fate);
  void matchMovedInPlace();
  SectionDiff result(SectionKind section) const;

  const DiffSide& old_;
  const DiffSide& now_;
  std::vector<KeyedRecord> oldKeys_, newKeys_;
  std::vector<Fate> oldFate_, newFate_;
  std::vector<std::size_t> partner_;  // of an old record: the new one, by index in its section
  std::vector<std::size_t> openOld_, openNew_;  // indexes of records not yet matched
  std::vector<std::size_t> oldGaps_, newGaps_;
  SequenceMatcher matcher_;
  const scenery::SectionLayout* layout_ = nullptr;
  std::size_t oldFirst_ = 0, oldCount_ = 0, newFirst_ = 0, newCount_ = 0;
};

void SectionMatching::matchUnchanged() {
  matcher_.match(
      oldCount_, newCount_,
      [this](std::size_t i, std::size_t j) { return compareWhole(oldKey(i), newKey(j)) == 0; },
      [this](std::size_t i, std::size_t j) { pair(i, j, Fate::Unchanged); });
}

void SectionMatching::collectOpen() {
  openOld_.clear();
  openNew_.clear();
  for (std::size_t i = 0; i < oldCount_; ++i)
    if (oldOpen(i)) openOld_.push_back(i);
  for (std::size_t j = 0; j < newCount_; ++j)
    if (newOpen(j)) openNew_.push_back(j);
}

// Pairs the open records that `compare` finds equal, wherever they are in
// the section: both sides sorted, then merged, so that among equal records
// the k-th old one goes with the k-th new one.
template <class Compare>
void SectionMatching::pairEqual(Compare compare, Fate fate) {
  collectOpen();
  auto sortBy = [&compare](std::vector<std::size_t>& open, auto key) {
    std::sort(open.begin(), open.end(), [&](std::size_t a, std::size_t b) {
      int order = compare(key(a), key(b));
      return order != 0 ? order < 0 : a < b;
    });
  };
  sortBy(openOld_, [this](std::size_t i) -> const KeyedRecord& { return oldKey(i); });
  sortBy(openNew_, [this](std::size_t j) -> const KeyedRecord& { return newKey(j); });
  std::size_t a = 0, b = 0;
  while (a < openOld_.size() && b < openNew_.size()) {
    int order = compare(oldKey(openOld_[a]), newKey(openNew_[b]));
    if (order < 0) {
      ++a;
    } else if (order > 0) {
      ++b;
    } else {
      pair(openOld_[a++], openNew_[b++], fate);
    }
  }
}

// The gap between unchanged neighbours each open record lies in: how many
// unchanged records come before it. The unchanged records are a common
// subsequence, so equal numbers on both sides mean the same gap.
void gapsOf(const std::vector<std::size_t>& open, const std::vector<Fate>& fates, std::size_t first,
            std::vector<std::size_t>& gaps) {
  gaps.clear();
  std::size_t unchanged = 0, at = 0;
  for (std::size_t index : open) {
    for (; at < index; ++at) unchanged += fates[first + at] == Fate::Unchanged;
    gaps.push_back(unchanged);
  }
}

// In each gap the open records of both sides are matched by their bytes
// apart from their places, in their order.
void SectionMatching::matchMovedInPlace() {
  collectOpen();
  gapsOf(openOld_, oldFate_, oldFirst_, oldGaps_);
  gapsOf(openNew_, newFate_, newFirst_, newGaps_);
  std::size_t a = 0, b = 0;
  while (a < openOld_.size() && b < openNew_.size()) {
    if (oldGaps_[a] != newGaps_[b]) {
      (oldGaps_[a] < newGaps_[b] ? a : b) += 1;
      continue;
    }
    std::size_t gap = oldGaps_[a], aEnd = a, bEnd = b;
    while (aEnd < openOld_.size() && oldGaps_[aEnd] == gap) ++aEnd;
    while (bEnd < openNew_.size() && newGaps_[bEnd] == gap) ++bEnd;
    const std::size_t* olds = openOld_.data() + a;
    const std::size_t* news = openNew_.data() + b;
    matcher_.match(
        aEnd - a, bEnd - b,
        [&](std::size_t i, std::size_t j) {
          return comparePlaceless(*layout_, oldKey(olds[i]), newKey(news[j])) == 0;
        },
        [&](std::size_t i, std::size_t j) { pair(olds[i], news[j], Fate::Moved); });
    a = aEnd;
    b = bEnd;
  }
}

double shift(scenery::RawCoordinate from, scenery::RawCoordinate to) {
  // Rounded to the raw step, so that the offset of working coordinates
  // leaves no trace in the difference.
  double difference = scenery::rawToWorking(to) - scenery::rawToWorking(from);
  return std::round(difference * 65536.0) / 65536.0;
}

SectionDiff SectionMatching::result(SectionKind section) const {
  SectionDiff diff;
  diff.section = section;
  diff.oldCount = oldCount_;
  diff.newCount = newCount_;
  for (std::size_t i = 0; i < oldCount_; ++i) {
    int oldNumber = static_cast<int>(i + 1);
    std::size_t j = partner_[oldFirst_ + i];
    switch (oldFate_[oldFirst_ + i]) {
      case Fate::Unchanged:
        ++diff.unchanged;
        break;
      case Fate::Reordered:
        diff.reordered.push_back({oldNumber, static_cast<int>(j + 1)});
        break;
      case Fate::Moved: {
        scenery::Location from = old_.scenery.records[oldFirst_ + i].location;
        scenery::Location to = now_.scenery.records[newFirst_ + j].location;
        diff.moved.push_back(
            {oldNumber, static_cast<int>(j + 1), shift(from.u, to.u), shift(from.v, to.v)});
        break;
      }
      case Fate::Open:
        diff.removed.push_back(oldNumber);
        break;
    }
  }
  for (std::size_t j = 0; j < newCount_; ++j)
    if (newOpen(j)) diff.added.push_back(static_cast<int>(j + 1));
  return diff;
}

SectionDiff SectionMatching::match(SectionKind section) {
  const InspectedSection& oldSection = old_.scenery.sections[static_cast<std::size_t>(section)];
  const InspectedSection& newSection = now_.scenery.sections[static_cast<std::size_t>(section)];
  layout_ = &scenery::sectionLayout(section);
  oldFirst_ = oldSection.first;
  oldCount_ = oldSection.count;
  newFirst_ = newSection.first;
  newCount_ = newSection.count;
  matchUnchanged();
  pairEqual(compareWhole, Fate::Reordered);
  matchMovedInPlace();
  pairEqual([this](const KeyedRecord& a,
                   const KeyedRecord& b) { return comparePlaceless(*layout_, a, b); },
            Fate::Moved);
  return result(section);
}

}  // namespace

const char* headerFieldName(HeaderField field) {
  switch (field) {
    case HeaderField::Description:
      return "description";
    case HeaderField::Centre:
      return "centre";
    case HeaderField::Boundary:
      return "boundary";
  }
  return "";
}

bool SceneryDiff::same() const {
  return header.empty() && std::all_of(sections.begin(), sections.end(),
                                       [](const SectionDiff& section) { return section.same(); });
}

const InspectedRecord& recordOf(const InspectedScenery& scenery, SectionKind section, int number) {
  const InspectedSection& listed = scenery.sections[static_cast<std::size_t>(section)];
  return scenery.records[listed.first + static_cast<std::size_t>(number - 1)];
}

SceneryDiff diffSceneries(const DiffSide& old, const DiffSide& now) {
  SceneryDiff diff;
  const InspectedScenery& a = old.scenery;
  const InspectedScenery& b = now.scenery;
  if (a.description != b.description) diff.header.push_back(HeaderField::Description);
  if (a.header.centre() != b.header.centre()) diff.header.push_back(HeaderField::Centre);
  if (a.header.boundary() != b.header.boundary()) diff.header.push_back(HeaderField::Boundary);
  SectionMatching matching(old, now);
  for (const scenery::SectionLayout& layout : scenery::kSections)
    diff.sections[static_cast<std::size_t>(layout.kind)] = matching.match(layout.kind);
  return diff;
}

}  // namespace lister
