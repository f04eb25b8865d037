// The print command's text files: a multi-page UTF-8 file goes out as a
// job the dump accepts, lines wrapped within the margins and pages broken
// before the bottom margin and at form feeds; fonts by name and by file;
// refused requests leave no output.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pxlprint_run.h"

namespace {

using pxl::Attr;
using pxl::Op;

// A4 at 600 dpi and the default margins of 15 mm.
constexpr double kA4Width = 4960, kA4Height = 7016, kMargin = 15 * 600 / 25.4;


std::string WriteText(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// One line of text as it reached the page.
struct Line {
  std::size_t page;
  double x, y;              // the first character's origin
  double right;             // the last character's origin
  std::u16string text;
};

std::vector<Line> Lines(const pxldump::Job& job) {
  std::vector<Line> lines;
  std::size_t page = 0;
  std::vector<double> cursor;
  for (const auto& op : job.ops) {
    if (op.info->tag == Op::BeginPage) ++page;
    if (op.info->tag == Op::SetCursor) cursor = op.Find(Attr::Point)->value.numbers;
    if (op.info->tag != Op::Text) continue;
    Line l{page - 1, cursor[0], cursor[1], cursor[0], {}};
    for (double c : op.Find(Attr::TextData)->value.numbers) l.text.push_back(static_cast<char16_t>(c));
    if (const auto* xs = op.Find(Attr::XSpacingData))
      for (double a : xs->value.numbers) l.right += a;
    lines.push_back(l);
  }
  return lines;
}

std::size_t Count(const pxldump::Job& job, Op op) { return job.All(op).size(); }

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(PxlPrintText, PrintsAMultiPageFileWrappedAndPaged) {
  std::string text;
  for (int i = 1; i <= 80; ++i) text += "Line " + std::to_string(i) + "\n";
  std::string paragraph;
  for (int i = 0; i < 120; ++i) paragraph += (i ? " " : "") + std::string("word") + std::to_string(i);
  text += paragraph + "\n";
  text += "a\tb \xFF\xC3\xA4\n\fAfter the form feed\n";
  const std::string path = WriteText("multi.txt", text);
  const pxldump::Job job = PrintAndParse("--text " + path + " --paper a4 --text-mode truetype");
  const std::vector<Line> lines = Lines(job);
  ASSERT_FALSE(lines.empty());
  const std::size_t pages = Count(job, Op::BeginPage);
  ASSERT_GE(pages, 3u);
  EXPECT_EQ(lines.back().page, pages - 1);
  // The form feed starts the last page.
  EXPECT_EQ(lines.back().text, u"After the form feed");
  EXPECT_NE(lines[lines.size() - 2].page, lines.back().page);
  // Every page starts at the same top-left corner; lines keep one pitch.
  const double left = lines[0].x, top = lines[0].y;
  const double pitch = lines[1].y - lines[0].y;
  ASSERT_GT(pitch, 0);
  std::vector<std::size_t> perPage(pages, 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].x, left);
    EXPECT_EQ(lines[i].y, top + pitch * static_cast<double>(perPage[lines[i].page]++));
  }
  // A page that ends before a form feed or the end is full: one more line
  // would pass the bottom margin.
  const double height = kA4Height - 2 * kMargin;
  for (std::size_t p = 0; p + 2 < pages; ++p) {
    EXPECT_LE(static_cast<double>(perPage[p]) * pitch, height + 1);
    EXPECT_GT(static_cast<double>(perPage[p] + 1) * pitch, height - 1);
  }
  // The long paragraph is wrapped at spaces within the margins, each line
  // but the last filled as far as the next word allows, and nothing lost.
  std::vector<const Line*> wrapped;
  for (const Line& l : lines)
    if (l.text.rfind(u"word", 0) == 0) wrapped.push_back(&l);
  ASSERT_GE(wrapped.size(), 3u);
  // The default font is monospaced: one advance for every character.
  const double advance = (wrapped[0]->right - wrapped[0]->x) / static_cast<double>(wrapped[0]->text.size() - 1);
  const double width = kA4Width - 2 * kMargin;
  std::u16string joined;
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    const std::u16string& t = wrapped[i]->text;
    EXPECT_LE(wrapped[i]->right + advance - wrapped[i]->x, width + 1);
    if (i + 1 < wrapped.size()) {
      const std::u16string& next = wrapped[i + 1]->text;
      const std::size_t word = next.find(u' ') == std::u16string::npos ? next.size() : next.find(u' ');
      EXPECT_GT(static_cast<double>(t.size() + 1 + word) * advance, width - 1);
    }
    joined += (joined.empty() ? u"" : u" ") + t;
  }
  EXPECT_EQ(joined, Ascii(paragraph));
  // The tab reaches column 8; the bad byte is a replacement character.
  const auto tabbed = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.text[0] == u'a'; });
  ASSERT_NE(tabbed, lines.end());
  EXPECT_EQ(tabbed->text, u"a       b \uFFFD\u00E4");
}

TEST(PxlPrintText, FontsByNameAndByFileAtTheirSize) {
  if (access("/usr/share/fonts/truetype/liberation", R_OK) != 0) GTEST_SKIP() << "Liberation fonts are not installed";
  const std::string path = WriteText("font.txt", "Font\n");
  const struct {
    std::string args;
    const char* name;
    double size;
  } cases[] = {
      {"", "Liberation Mono:", 83},
      {"--font 'Times New Roman' --font-size 20", "Liberation Serif:", 167},
      {"--font /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf --font-size 12", "DejaVu Serif:", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const pxldump::Job job = PrintAndParse("--text " + path + " --text-mode truetype " + c.args);
    const auto fonts = job.All(Op::SetFont);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->Text(Attr::FontName).rfind(c.name, 0), 0u) << fonts[0]->Text(Attr::FontName);
    EXPECT_EQ(fonts[0]->Number(Attr::CharSize), c.size);
  }
}

// Text from standard input with the job settings: two pages a sheet, in
// raster mode, twice.
TEST(PxlPrintText, WorksWithTheJobSettings) {
  std::string text;
  for (int i = 0; i < 5; ++i) text += "Page " + std::to_string(i + 1) + "\f";
  const std::string path = WriteText("pages.txt", text);
  const pxldump::Job nup = PrintAndParse("--text - --nup 2 --copies 2 < " + path);
  EXPECT_EQ(Count(nup, Op::BeginPage), 3u);
  EXPECT_EQ(Count(nup, Op::Text), 5u);
  const pxldump::Job raster = PrintAndParse("--text " + path + " --render-mode raster");
  EXPECT_EQ(Count(raster, Op::BeginPage), 5u);
  EXPECT_EQ(Count(raster, Op::Text), 0u);
  EXPECT_GE(Count(raster, Op::BeginImage), 5u);
  const pxldump::Job bitmap = PrintAndParse("--text " + path + " --text-mode bitmap");
  for (const auto* f : bitmap.All(Op::SetFont)) EXPECT_EQ(f->Number(Attr::SymbolSet), 309);
}

TEST(PxlPrintText, RefusedRequestsLeaveNoOutput) {
  const std::string path = WriteText("refused.txt", "text\n");
  const std::string bad = WriteText("bad.ttf", "not a font");
  const std::string out = TempPath("refused.prn");
  const struct {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"--text " + TempPath("missing.txt"), 1, "cannot open"},
      {"--text " + path + " --font " + bad, 1, "cannot read the font file"},
      {"--text " + path + " --paper a5 --margins 80", 1, "no room"},
      {"--text " + path + " --pages 2", 2, "--pages"},
      {"--text " + path + " --test-page", 2, "cannot be combined"},
      {"--text " + path + " --font-size 1", 2, "--font-size"},
      {"--text " + path + " --text-mode outline", 2, "bitmap, truetype"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::remove(out.c_str());
    const CmdRun r = Print(c.args + " -o " + out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    struct stat st{};
    EXPECT_NE(stat(out.c_str(), &st), 0);
  }
}

}  // namespace
