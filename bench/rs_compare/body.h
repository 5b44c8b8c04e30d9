// SPDX-License-Identifier: MIT
// The cases, compiled twice: inside namespace pelorim_old with the coder of an earlier revision,
// inside pelorim with the coder of this tree. Each uses that namespace's FiniteField and
// ReedSolomon. GF(256) is the QR Code field (polynomial 0x11D, generator 2).
inline const FiniteField& QrField() {
  // Built on the first call and kept until the program ends, so the pointer passed to a coder's
  // Init stays valid.
  static FiniteField f = [] {
    FiniteField g;
    g.Init(256, 0x11D, 2);
    return g;
  }();
  return f;
}
// Values are field elements, 0 to q - 1. The seed is fixed, so both halves, linked into one
// program, work on equal data.
inline std::vector<std::int32_t> Random(int n, int q, unsigned seed) {
  std::mt19937 r(seed);
  std::uniform_int_distribution<int> d(0, q - 1);
  std::vector<std::int32_t> v(n);
  for (auto& x : v)
    x = d(r);
  return v;
}
// The buffer holds e parity places and k data places; Init stays outside the timing, unlike in
// RunSymbol.
inline void BM_Parity(benchmark::State& state, int k, int e) {
  ReedSolomon rs;
  rs.Init(k, e, &QrField(), 0, 0);
  std::vector<std::int32_t> buf = Random(k + e, 256, 5);
  for (auto _ : state) {
    rs.ComputeParity(buf);
    benchmark::ClobberMemory();
  }
}
// Init once, then every block, as one symbol's error correction.
inline void RunSymbol(ReedSolomon& rs, int version, int level, std::vector<std::int32_t>& block,
                      const std::vector<std::int32_t>& data) {
  // Named with pelorim in full, so the old half also takes its block layout from this tree.
  const auto layout = pelorim::detail::BlockLayoutOf(version, level);
  // One Init for the long length serves both block lengths.
  rs.Init(layout.long_data, layout.ec_per_block, &QrField(), 0, 0);
  int source = 0;
  const int e = layout.ec_per_block, kk = layout.long_data;
  for (int h = 0; h < layout.blocks; ++h) {
    const bool is_long = h >= layout.short_blocks;
    const int count = is_long ? kk : kk - 1;
    // A short block is coded as a long one whose highest coefficient is zero, which leaves the
    // parity unchanged. For 40-L, kk is 119 and e is 30: a long block fills places 148 down to 30,
    // a short one 147 down to 30 with 148 kept at zero. The zero must be set again for each block,
    // since a long block overwrites it.
    block[kk + e - 1] = 0;
    const int top = is_long ? kk + e - 1 : kk + e - 2;
    for (int j = 0; j < count; ++j)
      block[top - j] = data[source++];
    // Only the code's own length is passed, 149 of the 256 places for 40-L.
    rs.ComputeParity(std::span(block).first(kk + e));
  }
  benchmark::DoNotOptimize(block.data());
}
inline void BM_Symbol(benchmark::State& state, int version, int level) {
  ReedSolomon rs;
  std::vector<std::int32_t> block(256, 0);
  // Enough for the largest symbol: 40-L takes 19 * 118 + 6 * 119 = 2956 codewords.
  const auto data = Random(3000, 256, 9);
  for (auto _ : state)
    RunSymbol(rs, version, level, block, data);
}
// One iteration is 160 symbols, 40 versions at 4 levels, with the same coder set up anew for each.
inline void BM_All160(benchmark::State& state) {
  ReedSolomon rs;
  std::vector<std::int32_t> block(256, 0);
  const auto data = Random(3000, 256, 9);
  for (auto _ : state)
    for (int v = 1; v <= 40; ++v)
      for (int l = 1; l <= 4; ++l)
        RunSymbol(rs, v, l, block, data);
}
// Fields other than the QR Code one, with the random values drawn below size to stay inside the
// field.
inline void BM_Field(benchmark::State& state, int size, int poly, int k, int e) {
  auto field = std::make_unique<FiniteField>();  // 64 KB
  field->Init(size, poly, 0);
  ReedSolomon rs;
  rs.Init(k, e, field.get(), 0, 0);
  std::vector<std::int32_t> buf = Random(k + e, size, 5);
  for (auto _ : state) {
    rs.ComputeParity(buf);
    benchmark::ClobberMemory();
  }
}
inline void RegisterAll(const std::string& tag) {
  // Data and parity counts of single blocks; the first three add up to the 26 codewords of version
  // 1.
  const int shapes[][2] = {{19, 7}, {9, 17}, {16, 10}, {15, 30}, {16, 30}, {118, 30}, {119, 30}};
  for (auto& s : shapes)
    benchmark::RegisterBenchmark(
        ("parity/" + std::to_string(s[0]) + "+" + std::to_string(s[1]) + "/" + tag).c_str(),
        BM_Parity, s[0], s[1]);
  // Version and level, where level 1 to 4 picks a letter of "LMQH": {40, 4} is named symbol/40H.
  const int syms[][2] = {{1, 1}, {1, 4}, {10, 1}, {10, 4}, {25, 1}, {25, 4}, {40, 1}, {40, 4}};
  for (auto& s : syms)
    benchmark::RegisterBenchmark(
        ("symbol/" + std::to_string(s[0]) + "LMQH"[s[1] - 1] + "/" + tag).c_str(), BM_Symbol, s[0],
        s[1]);
  benchmark::RegisterBenchmark(("all160/" + tag).c_str(), BM_All160);
  benchmark::RegisterBenchmark(("gf929/300+28/" + tag).c_str(), BM_Field, 929, 0, 300, 28);
  benchmark::RegisterBenchmark(("gf4096/40+20/" + tag).c_str(), BM_Field, 4096, 0x1069, 40, 20);
  benchmark::RegisterBenchmark(("gf16384/994+30/" + tag).c_str(), BM_Field, 16384, 0x4443, 994, 30);
}
