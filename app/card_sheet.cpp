// The printable sheet of a scene's cards (cards.h): A4 pages at 300 dots per inch, the cards in
// rows at their printed width with a thin cut line around each, written as PNG pages or as one
// PDF whose pages are the same pictures (JPEG, at A4's size in points, so printing at 100% gives
// the cards their width).
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "cards.h"
#include "host/formats/output_file.h"
#include "host/recognition/card_database.h"
#include "run.h"

namespace fc::app {
namespace {

// About 11.81 dots to the millimetre, which makes an A4 page 2480 x 3508 dots, the margin 118 and
// the gap 71.
constexpr double kDotsPerMm = 300 / 25.4;
constexpr double kPageMm[2] = {210, 297};
constexpr double kMarginMm = 10, kGapMm = 6;

int dots(double mm) { return static_cast<int>(std::lround(mm * kDotsPerMm)); }

// Places the cards in their given order, left to right in rows. `at` is the top left corner of the
// next card and rowHeight the tallest card so far in the row.
std::vector<cv::Mat> layOut(const std::filesystem::path& assetsDir, const std::string& scene,
                            const std::vector<host::SceneCard>& cards) {
  const cv::Size page(dots(kPageMm[0]), dots(kPageMm[1]));
  std::vector<cv::Mat> pages;
  // At (2480, 3508) the first card fails the row test, which moves it to y = 3508 + 0 + 71 = 3579,
  // and then the page test, which adds the first page. So pages.back() exists before it is drawn
  // on.
  cv::Point at(page.width, page.height);  // past the end: the first card starts a page
  int rowHeight = 0;
  for (const auto& card : cards) {
    const auto file = host::CardImagePath(assetsDir, scene, card.imageName);
    // IMREAD_COLOR gives three 8-bit channels whatever the file holds, matching the page's type as
    // the copy into it needs. An unreadable file gives an empty picture, not an exception.
    const cv::Mat art = cv::imread(file.string(), cv::IMREAD_COLOR);
    if (art.empty())
      throw RunError("card image " + card.imageName + " (" + file.string() + "): missing or not a picture");
    // Multiplying before dividing keeps the proportions in whole numbers: a 400 x 600 picture 60
    // mm wide becomes 709 x 1063 dots.
    const int width = dots(card.printedWidth), height = width * art.rows / art.cols;
    // Past this test a card fits on an empty page, so the page break below needs no second check.
    if (width > page.width - 2 * dots(kMarginMm) || height > page.height - 2 * dots(kMarginMm))
      throw RunError("card " + card.imageName + ": " + std::to_string(card.printedWidth) +
                     " mm wide does not fit on A4");
    // The row test must come before the page test, which looks at the new row's y.
    if (at.x + width > page.width - dots(kMarginMm)) {  // the next row
      at = {dots(kMarginMm), at.y + rowHeight + dots(kGapMm)};
      rowHeight = 0;
    }
    if (at.y + height > page.height - dots(kMarginMm)) {
      pages.emplace_back(page, CV_8UC3, cv::Scalar(255, 255, 255));
      at = {dots(kMarginMm), dots(kMarginMm)};
      rowHeight = 0;
    }
    cv::Mat placed;
    // INTER_AREA averages the pixels when shrinking, which avoids moiré; cubic is smoother when
    // enlarging.
    cv::resize(art, placed, cv::Size(width, height), 0, 0, width < art.cols ? cv::INTER_AREA : cv::INTER_CUBIC);
    placed.copyTo(pages.back()(cv::Rect(at, placed.size())));
    // The cut line runs 4 dots outside the picture, within the gap and the margin, so it covers
    // none of the art.
    cv::rectangle(pages.back(), cv::Rect(at - cv::Point(4, 4), placed.size() + cv::Size(8, 8)),
                  cv::Scalar(170, 170, 170), 1);
    at.x += width + dots(kGapMm);
    rowHeight = std::max(rowHeight, height);
  }
  return pages;
}

// Objects are numbered by their place in the list: 1 the catalog, 2 the page tree, then three for
// each page (page, content, image). Page i starts at 3 + 3 * i, so two pages give the kids 3 and
// 6. The order of the push_back calls must keep to this.
void writePdf(const std::vector<cv::Mat>& pages, const std::filesystem::path& out) {
  std::vector<std::string> objects;  // object i + 1
  const int count = static_cast<int>(pages.size());
  std::ostringstream kids;
  for (int i = 0; i < count; ++i) kids << (3 + 3 * i) << " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids.str() + "] >>");
  // A4 in points of 1/72 inch: 210 / 25.4 * 72 = 595.28. The drawing command below cuts this text
  // at fixed places, so both numbers must keep six characters.
  const std::string size = "595.28 841.89";
  for (int i = 0; i < count; ++i) {
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", pages[i], jpeg, {cv::IMWRITE_JPEG_QUALITY, 92});
    const int page = 3 + 3 * i, content = page + 1, image = page + 2;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Contents " + std::to_string(content) +
                      " 0 R /Resources << /XObject << /Card " + std::to_string(image) + " 0 R >> >> >>");
    // A PDF image fills a unit square; the cm matrix stretches it over the whole page.
    const std::string draw = "q " + size.substr(0, 6) + " 0 0 " + size.substr(7) + " 0 0 cm /Card Do Q";
    objects.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream");
    // The JPEG bytes go in as they are, since DCTDecode is JPEG. /Length counts them without the
    // line breaks around the stream.
    objects.push_back(
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(pages[i].cols) + " /Height " +
        std::to_string(pages[i].rows) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
        std::to_string(jpeg.size()) + " >>\nstream\n" + std::string(jpeg.begin(), jpeg.end()) + "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended: the xref table needs the byte where "N 0 obj" begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    // Each xref entry must be exactly 20 bytes, including the space before the line break, because
    // readers reach an entry by its number times 20.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  // Binary mode, as translated line breaks would shift the offsets in the xref table.
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << pdf;
  // A stream that failed to open or write stays silent until asked; flushing first brings out late
  // write errors.
  if (!file.flush()) throw RunError("cannot write " + out.string());
}

}  // namespace

// Returns the number of pages. The extension is matched exactly, so .PDF is refused, and the
// output is checked before any card image is read.
int WriteCardSheet(const std::filesystem::path& assetsDir, const std::string& scene,
                   const std::vector<host::SceneCard>& cards, const std::filesystem::path& out) {
  const std::string kind = out.extension().string();
  if (kind != ".pdf" && kind != ".png") throw RunError("the sheet must be a .pdf or .png file: " + out.string());
  if (const std::string fault = host::OutputFault(out); !fault.empty())
    throw RunError("cannot write " + out.string() + ": " + fault);
  const std::vector<cv::Mat> pages = layOut(assetsDir, scene, cards);
  if (kind == ".pdf") {
    writePdf(pages, out);
    return static_cast<int>(pages.size());
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The first page keeps the given name and later ones are numbered from 2: sheet.png,
    // sheet-2.png.
    auto file = i == 0 ? out : out.parent_path() / (out.stem().string() + "-" + std::to_string(i + 1) + ".png");
    if (!cv::imwrite(file.string(), pages[i])) throw RunError("cannot write " + file.string());
  }
  return static_cast<int>(pages.size());
}

}  // namespace fc::app
