// The longest common subsequence of two lists, found as the shortest edit
// script by the O(ND) difference algorithm in linear space: the middle
// snake of the edit graph splits the lists, and each half is matched in
// turn, after its common head and tail are taken off. The cost grows with
// the lists' lengths times the number of differences D, not with the
// product of the lengths, and the two diagonal tables are allocated once
// per matcher, however often it is used.
//
//   SequenceMatcher matcher;
//   matcher.match(oldCount, newCount, [&](std::size_t i, std::size_t j) { return ...; },
//                 [&](std::size_t i, std::size_t j) { pairs.push_back({i, j}); });
#pragma once

#include <cstddef>
#include <vector>

namespace diff {

class SequenceMatcher {
 public:
  // Matches a[0..n) with b[0..m): `same(i, j)` tells whether a[i] equals
  // b[j]; `matched(i, j)` is called once for each pair of a longest common
  // subsequence (not in order).
  template <class Same, class Matched>
  void match(std::size_t n, std::size_t m, Same same, Matched matched) {
    std::size_t size = 2 * (n + m) + 4;
    if (forward_.size() < size) {
      forward_.resize(size);
      backward_.resize(size);
    }
    Run<Same, Matched> run{*this, same, matched};
    run.compare(0, static_cast<std::ptrdiff_t>(n), 0, static_cast<std::ptrdiff_t>(m));
  }

 private:
  template <class Same, class Matched>
  struct Run {
    SequenceMatcher& tables;
    Same& same;
    Matched& matched;

    void compare(std::ptrdiff_t aLow, std::ptrdiff_t aHigh, std::ptrdiff_t bLow,
                 std::ptrdiff_t bHigh) {
      for (;;) {
        while (aLow < aHigh && bLow < bHigh && same(sz(aLow), sz(bLow)))
          matched(sz(aLow++), sz(bLow++));
        while (aLow < aHigh && bLow < bHigh && same(sz(aHigh - 1), sz(bHigh - 1)))
          matched(sz(--aHigh), sz(--bHigh));
        if (aLow == aHigh || bLow == bHigh) return;
        std::ptrdiff_t x = 0, y = 0;
        if (!split(aLow, aHigh, bLow, bHigh, x, y)) return;
        compare(aLow, x, bLow, y);
        // The second half in this frame, so that the depth stays small.
        aLow = x;
        bLow = y;
      }
    }

    static std::size_t sz(std::ptrdiff_t index) { return static_cast<std::size_t>(index); }

    // Finds a point (x, y) on a shortest path through the edit graph of
    // a[aLow..aHigh) and b[bLow..bHigh), both non-empty and differing in
    // their first and last elements, that splits it into two smaller
    // problems: the end of the forward snake where the forward and the
    // backward search first overlap. False when no element is shared.
    bool split(std::ptrdiff_t aLow, std::ptrdiff_t aHigh, std::ptrdiff_t bLow, std::ptrdiff_t bHigh,
               std::ptrdiff_t& x, std::ptrdiff_t& y) {
      const std::ptrdiff_t n = aHigh - aLow, m = bHigh - bLow;
      const std::ptrdiff_t maxD = (n + m + 1) / 2;
      const std::ptrdiff_t offset = maxD + 1;
      const std::ptrdiff_t length = 2 * offset + 1;
      std::vector<std::ptrdiff_t>& v1 = tables.forward_;
      std::vector<std::ptrdiff_t>& v2 = tables.backward_;
      for (std::ptrdiff_t i = 0; i < length; ++i) v1[sz(i)] = v2[sz(i)] = -1;
      v1[sz(offset + 1)] = 0;
      v2[sz(offset + 1)] = 0;
      const std::ptrdiff_t delta = n - m;
      const bool front = (delta % 2) != 0;
      std::ptrdiff_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
      for (std::ptrdiff_t d = 0; d < maxD + 1; ++d) {
        for (std::ptrdiff_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
          std::ptrdiff_t k1at = offset + k1;
          std::ptrdiff_t x1 = (k1 == -d || (k1 != d && v1[sz(k1at - 1)] < v1[sz(k1at + 1)]))
                                  ? v1[sz(k1at + 1)]
                                  : v1[sz(k1at - 1)] + 1;
          std::ptrdiff_t y1 = x1 - k1;
          while (x1 < n && y1 < m && same(sz(aLow + x1), sz(bLow + y1))) ++x1, ++y1;
          v1[sz(k1at)] = x1;
          if (x1 > n) {
            k1end += 2;
          } else if (y1 > m) {
            k1start += 2;
          } else if (front) {
            std::ptrdiff_t k2at = offset + delta - k1;
            if (k2at >= 0 && k2at < length && v2[sz(k2at)] != -1 && x1 >= n - v2[sz(k2at)]) {
              x = aLow + x1;
              y = bLow + y1;
              return true;
            }
          }
        }
        for (std::ptrdiff_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
          std::ptrdiff_t k2at = offset + k2;
          std::ptrdiff_t x2 = (k2 == -d || (k2 != d && v2[sz(k2at - 1)] < v2[sz(k2at + 1)]))
                                  ? v2[sz(k2at + 1)]
                                  : v2[sz(k2at - 1)] + 1;
          std::ptrdiff_t y2 = x2 - k2;
          while (x2 < n && y2 < m && same(sz(aHigh - 1 - x2), sz(bHigh - 1 - y2))) ++x2, ++y2;
          v2[sz(k2at)] = x2;
          if (x2 > n) {
            k2end += 2;
          } else if (y2 > m) {
            k2start += 2;
          } else if (!front) {
            std::ptrdiff_t k1at = offset + delta - k2;
            if (k1at >= 0 && k1at < length && v1[sz(k1at)] != -1) {
              std::ptrdiff_t x1 = v1[sz(k1at)];
              std::ptrdiff_t y1 = offset + x1 - k1at;
              if (x1 >= n - x2) {
                x = aLow + x1;
                y = bLow + y1;
                return true;
              }
            }
          }
        }
      }
      return false;
    }
  };

  std::vector<std::ptrdiff_t> forward_;
  std::vector<std::ptrdiff_t> backward_;
};

}  // namespace diff
