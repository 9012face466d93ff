// The keyed data file work of bench_data_files and bench_growth: n records of
// 64 bytes (CODE 0-9, NAME 10-33, CITY 34-47, AMOUNT 48-63) with two keys
// (CODE; NAME then CODE), in the random order they are added, a random order
// to locate them in, and the tenth of them that the rewrite phase changes.
// The same n gives the same records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/files/key_layout.h"

namespace eng::bench {

inline constexpr uint16_t kKeyedLength = 64;

inline std::string Field(const std::string& s, size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

struct KeyedWorkload {
  std::vector<std::string> records;  // in the order they are added
  std::vector<uint32_t> locate_order;
  std::vector<uint32_t> rewrite_set;
};

inline KeyedWorkload MakeKeyedWorkload(uint32_t n) {
  KeyedWorkload w;
  std::mt19937 rng(8);
  std::vector<uint32_t> codes(n);
  for (uint32_t i = 0; i < n; ++i) codes[i] = i * 7 + 1000;
  std::shuffle(codes.begin(), codes.end(), rng);
  static const char* cities[] = {"Madrid", "Soria", "Avila", "Lugo", "Cadiz", "Teruel", "Huesca", "Zamora"};
  for (uint32_t i = 0; i < n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%010u", codes[i]);
    std::string name;
    for (int k = 0; k < 9; ++k) name += char('A' + rng() % 26);
    w.records.push_back(Field(code, 10) + Field(name, 24) + Field(cities[rng() % 8], 14) +
                        Field(std::to_string(rng() % 100000) + ".00", 16));
  }
  w.locate_order.resize(n);
  for (uint32_t i = 0; i < n; ++i) w.locate_order[i] = i;
  std::shuffle(w.locate_order.begin(), w.locate_order.end(), rng);
  w.rewrite_set.assign(w.locate_order.begin(), w.locate_order.begin() + n / 10);
  return w;
}

inline DataFileLayout KeyedLayout() {
  DataFileLayout l;
  l.record_length = kKeyedLength;
  KeyLayout k1;
  k1.count = 1;
  k1.parts[0] = {0, 10};
  KeyLayout k2;
  k2.count = 2;
  k2.parts[0] = {10, 24};
  k2.parts[1] = {0, 10};
  l.keys = {k1, k2};
  return l;
}

}  // namespace eng::bench
