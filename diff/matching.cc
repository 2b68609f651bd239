#include "diff/matching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "diff/sequence.h"

namespace diff {
namespace {

using scenery::Bytes;
using scenery::SectionKind;

// --- Record keys ---------------------------------------------------------------
// Each record is compared whole and without its place; a 64-bit hash of
// each form makes most comparisons one compare, and the bytes decide.

// Whether a byte of a record is part of where it is: the coarse words and,
// unless the record keeps its position in them, the body Location.
constexpr bool isPlaceByte(const scenery::SectionLayout& layout, bool coarseOnly, std::size_t at) {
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

// Every place byte lies in a record's first 40 bytes.
constexpr std::size_t kPlaceArea = 40;
static_assert([] {
  for (const scenery::SectionLayout& layout : scenery::kSections)
    if (layout.uAt + 4 > kPlaceArea || layout.vAt + 4 > kPlaceArea) return false;
  return true;
}());

// A 64-bit hash of bytes, eight at a time.
std::uint64_t hashBytes(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash) {
  auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 29;
  };
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    mix(word);
  }
  std::uint64_t last = 0;
  std::memcpy(&last, bytes + at, size - at);
  mix(last ^ (static_cast<std::uint64_t>(size) << 56));
  return hash;
}

// Of each section, for records with a body Location and coarse-only ones:
// 0xFF for each byte of the place area that is not a place byte.
using AreaMask = std::array<std::uint8_t, kPlaceArea>;
struct PlaceMasks {
  std::array<std::array<AreaMask, 2>, scenery::kSectionCount> masks{};
  constexpr PlaceMasks() {
    for (const scenery::SectionLayout& layout : scenery::kSections)
      for (int coarseOnly = 0; coarseOnly < 2; ++coarseOnly)
        for (std::size_t at = 0; at < kPlaceArea; ++at)
          masks[static_cast<std::size_t>(layout.kind)][static_cast<std::size_t>(coarseOnly)][at] =
              isPlaceByte(layout, coarseOnly != 0, at) ? 0 : 0xFF;
  }
};
constexpr PlaceMasks kPlaceMasks;

// The place area is hashed as it is and with its place bytes zeroed; the
// rest of the record, the same in both, once.
KeyedRecord keyed(const scenery::SectionLayout& layout, const ComparedRecord& record, Bytes file) {
  KeyedRecord key{file.subspan(record.offset, record.length), 0, 0, record.coarseOnly};
  std::array<std::uint8_t, kPlaceArea> area{}, placeless{};
  std::size_t areaSize = std::min(kPlaceArea, key.bytes.size());
  std::copy_n(key.bytes.begin(), areaSize, area.begin());
  const AreaMask& mask =
      kPlaceMasks.masks[static_cast<std::size_t>(layout.kind)][key.coarseOnly ? 1 : 0];
  for (std::size_t at = 0; at < kPlaceArea; ++at) placeless[at] = area[at] & mask[at];
  std::uint64_t rest = hashBytes(key.bytes.data() + areaSize, key.bytes.size() - areaSize, 0);
  key.whole = hashBytes(area.data(), areaSize, rest);
  key.placeless = hashBytes(placeless.data(), areaSize, rest);
  return key;
}

// Orders records by their bytes, the hash first: 0 when they are equal.
int compareWhole(const KeyedRecord& a, const KeyedRecord& b) {
  if (a.whole != b.whole) return a.whole < b.whole ? -1 : 1;
  if (a.bytes.size() != b.bytes.size()) return a.bytes.size() < b.bytes.size() ? -1 : 1;
  return std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size());
}

// Orders records by their bytes apart from their places. Records of one
// place rule are masked alike, so that the order is the same whichever
// comes first, as a sort needs.
int comparePlaceless(const scenery::SectionLayout& layout, const KeyedRecord& a,
                     const KeyedRecord& b) {
  if (a.placeless != b.placeless) return a.placeless < b.placeless ? -1 : 1;
  if (a.bytes.size() != b.bytes.size()) return a.bytes.size() < b.bytes.size() ? -1 : 1;
  if (a.coarseOnly != b.coarseOnly) return a.coarseOnly ? 1 : -1;
  for (std::size_t at = 0; at < a.bytes.size(); ++at) {
    if (a.bytes[at] == b.bytes[at] || isPlaceByte(layout, a.coarseOnly, at)) continue;
    return a.bytes[at] < b.bytes[at] ? -1 : 1;
  }
  return 0;
}

// --- Matching one section ------------------------------------------------------
// The whole hashes of a section's records, in a table of open addressing
// kept for every section.
class HashSet {
 public:
  void fill(const KeyedRecord* keys, std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    table_.assign(size, kEmpty);
    for (std::size_t k = 0; k < count; ++k) {
      std::uint64_t hash = stored(keys[k].whole);
      std::size_t at = slot(hash);
      while (table_[at] != kEmpty && table_[at] != hash) at = (at + 1) & (table_.size() - 1);
      table_[at] = hash;
    }
  }
  bool holds(std::uint64_t whole) const {
    std::uint64_t hash = stored(whole);
    for (std::size_t at = slot(hash); table_[at] != kEmpty; at = (at + 1) & (table_.size() - 1))
      if (table_[at] == hash) return true;
    return false;
  }

 private:
  static constexpr std::uint64_t kEmpty = 0;
  static std::uint64_t stored(std::uint64_t hash) { return hash == kEmpty ? 1 : hash; }
  std::size_t slot(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> 20) & (table_.size() - 1);
  }

  std::vector<std::uint64_t> table_;
};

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
    for (const ComparedRecord& record : side.scenery.records)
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
  HashSet oldHashes_, newHashes_;  // of a section's records, whole
  SequenceMatcher matcher_;
  const scenery::SectionLayout* layout_ = nullptr;
  std::size_t oldFirst_ = 0, oldCount_ = 0, newFirst_ = 0, newCount_ = 0;
};

// A record with no equal on the other side cannot be in a common
// subsequence, so only those whose hash the other side holds take part:
// the records an edit changed then cost the difference nothing.
void SectionMatching::matchUnchanged() {
  oldHashes_.fill(oldKeys_.data() + oldFirst_, oldCount_);
  newHashes_.fill(newKeys_.data() + newFirst_, newCount_);
  openOld_.clear();
  openNew_.clear();
  for (std::size_t i = 0; i < oldCount_; ++i)
    if (newHashes_.holds(oldKey(i).whole)) openOld_.push_back(i);
  for (std::size_t j = 0; j < newCount_; ++j)
    if (oldHashes_.holds(newKey(j).whole)) openNew_.push_back(j);
  matcher_.match(
      openOld_.size(), openNew_.size(),
      [this](std::size_t a, std::size_t b) {
        const KeyedRecord& x = oldKey(openOld_[a]);
        const KeyedRecord& y = newKey(openNew_[b]);
        return x.whole == y.whole && x.bytes.size() == y.bytes.size() &&
               std::memcmp(x.bytes.data(), y.bytes.data(), x.bytes.size()) == 0;
      },
      [this](std::size_t a, std::size_t b) { pair(openOld_[a], openNew_[b], Fate::Unchanged); });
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
  // + 0.0 makes a zero shift +0, never -0.
  return std::round(difference * 65536.0) / 65536.0 + 0.0;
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
  const ComparedSection& oldSection = old_.scenery.sections[static_cast<std::size_t>(section)];
  const ComparedSection& newSection = now_.scenery.sections[static_cast<std::size_t>(section)];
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

const ComparedRecord& recordOf(const ComparedScenery& scenery, SectionKind section, int number) {
  const ComparedSection& listed = scenery.sections[static_cast<std::size_t>(section)];
  return scenery.records[listed.first + static_cast<std::size_t>(number - 1)];
}

SceneryDiff diffSceneries(const DiffSide& old, const DiffSide& now) {
  SceneryDiff diff;
  const ComparedScenery& a = old.scenery;
  const ComparedScenery& b = now.scenery;
  if (a.description != b.description) diff.header.push_back(HeaderField::Description);
  if (a.header.centre() != b.header.centre()) diff.header.push_back(HeaderField::Centre);
  if (a.header.boundary() != b.header.boundary()) diff.header.push_back(HeaderField::Boundary);
  SectionMatching matching(old, now);
  for (const scenery::SectionLayout& layout : scenery::kSections)
    diff.sections[static_cast<std::size_t>(layout.kind)] = matching.match(layout.kind);
  return diff;
}

}  // namespace diff
