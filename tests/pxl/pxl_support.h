// Helpers of the stream tests: a spooler job to a temporary file, reading it
// back, and parsing bytes with the dump's reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parse.h"
#include "spool/jobs.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"

using Bytes = std::vector<std::uint8_t>;

inline const std::string kUel = "\033%-12345X";

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A fresh file path under the test's Windows root.
inline std::string TempPath(const std::string& name) {
  const char* root = std::getenv("MFP_WINDIR");
  return std::string(root ? root : "/tmp") + "/" + name;
}

// Parses a whole job; fails the test with the dump's complaint otherwise.
inline pxldump::Job MustParse(const Bytes& bytes, const pxldump::ParseOptions& options = {}) {
  pxldump::Job job;
  pxldump::Error error;
  EXPECT_TRUE(pxldump::ParseJob(bytes, &job, &error, options)) << pxldump::FormatError(error);
  return job;
}

// Wraps stream bytes into the smallest well-formed job, so that emitter
// output can be read back by the dump.
inline Bytes WrapStream(const Bytes& stream) {
  const std::string head = kUel + "@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0\r\n";
  Bytes job(head.begin(), head.end());
  job.insert(job.end(), stream.begin(), stream.end());
  job.insert(job.end(), kUel.begin(), kUel.end());
  return job;
}

// A printer of the store whose port is a file under the test root.
class PrinterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    outPath_ = TempPath("job.prn");
    std::remove(outPath_.c_str());
    mfp::spool::DeletePrinter(kPrinter);
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinter;
    setup.port = Wide("FILE:" + outPath_);
    setup.driverName = u"PCL XL";
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    std::u16string name(kPrinter);
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    mfp::spool::DeletePrinter(kPrinter);
  }

  static constexpr const char16_t* kPrinter = u"Stream Test";
  HANDLE printer_ = nullptr;
  std::string outPath_;
};
