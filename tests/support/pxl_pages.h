// Reading a parsed job page by page: the operators of one page, those of one
// kind, the page count and the operator names, for the tests that draw
// through the driver and read the job back with the dump's reader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "parse.h"

using Ops = std::vector<const pxldump::Operator*>;

// The operators of page `n` (0-based) after its BeginPage, up to its EndPage.
inline Ops PageOps(const pxldump::Job& job, std::size_t n) {
  Ops out;
  std::size_t page = 0;
  bool in = false;
  for (const auto& op : job.ops) {
    if (op.info->tag == pxl::Op::BeginPage) {
      in = page++ == n;
      continue;
    }
    if (op.info->tag == pxl::Op::EndPage) in = false;
    if (in) out.push_back(&op);
  }
  return out;
}

// The operators of `ops` that are `code`.
inline Ops OnlyOps(const Ops& ops, pxl::Op code) {
  Ops out;
  for (const auto* op : ops)
    if (op->info->tag == code) out.push_back(op);
  return out;
}

// The number of pages (BeginPage operators) of the job.
inline std::size_t CountPages(const pxldump::Job& job) {
  std::size_t n = 0;
  for (const auto& op : job.ops) n += op.info->tag == pxl::Op::BeginPage ? 1 : 0;
  return n;
}

// The operator names of `ops`, as one text with spaces between.
inline std::string OpNames(const Ops& ops) {
  std::string s;
  for (const auto* op : ops) s += std::string(s.empty() ? "" : " ") + std::string(op->info->name);
  return s;
}
