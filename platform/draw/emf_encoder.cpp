/*
 * Turns the drawing calls recorded in a MetafileWriter into the bytes of an enhanced metafile.
 * Encoder writes the body first (mapping set-up, the records of each call in order, end record)
 * and the header last, because the header states the total size and the numbers of records and
 * handles. Records are framed by Begin and End, which share one start position, so a record must
 * be ended before the next begins. Pens, brushes and fonts are created at first use and then
 * selected by handle. Alongside the records, m_state follows the font and background colour
 * through saves and restores.
 */
#include "platform/draw/emf_encoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/draw/metafile_writer.h"

namespace platform {
namespace {

// Record types of the format.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_ELLIPSE = 42,
  EMR_LINETO = 54,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
};
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
// The high bit marks a stock object, so this value needs no creation record and cannot clash with
// the handles counted up from 1.
constexpr uint32_t kNullBrush = 0x80000005;  // stock object
constexpr uint32_t kAnisotropic = 8;
constexpr uint32_t kTransparent = 1;
constexpr uint32_t kOpaqueOption = 2;
constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr int kUnits = MetafileWriter::kUnitsPerPixel;

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);
    // Where wchar_t has 32 bits, a character beyond the basic plane becomes a surrogate pair:
    // 0x1F600 gives 0xD83D, 0xDE00. 16-bit units never get here and pass through as they are.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      // What lies beyond the Unicode range becomes the replacement character.
      out.push_back(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return out;
}

// Little-endian record bytes.
class Bytes {
 public:
  void U32(uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    m_data.append(b, 4);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    m_data.append(b, 2);
  }
  void U8(uint8_t v) { m_data.push_back(static_cast<char>(v)); }
  void F32(float v) {
    uint32_t u;
    // Copies the bit pattern of the float; a cast would convert its value.
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Rect(const platform::Rect& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) U16(c);
  }
  void PadTo4() {
    while (m_data.size() % 4) m_data.push_back('\0');
  }
  void Append(std::string_view bytes) { m_data.append(bytes); }
  size_t Size() const { return m_data.size(); }
  std::string& Data() { return m_data; }

 private:
  std::string m_data;
};

// Device pixels covered by logical points (inclusive edges).
platform::Rect PixelBounds(std::span<const Point> points) {
  // The extremes are swapped so that the first point sets all four edges. Without points the
  // bounds stay inverted.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const Point& p : points) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  // Rounds down for negative values too: at ten units per pixel, -5 lies in pixel -1, where
  // integer division would give 0.
  auto down = [](int v) { return static_cast<int>(std::floor(v / double(kUnits))); };
  return {down(left), down(top), down(right), down(bottom)};
}

class Encoder {
 public:
  // Keeps a reference, so the picture must outlive the encoder.
  explicit Encoder(const MetafileWriter& picture) : m_picture(picture) {}

  // To be called once for each Encoder, since handles, state and the record count are not reset.
  std::string Encode() {
    const Size client = m_picture.ClientSize();
    Bytes body;
    // The mapping mode comes first because the fixed-scale modes ignore the extents. Window and
    // viewport extents then make kUnits logical units one pixel.
    Begin(body, EMR_SETMAPMODE), body.U32(kAnisotropic), End(body);
    Begin(body, EMR_SETWINDOWEXTEX), body.I32(kUnits * client.cx), body.I32(kUnits * client.cy), End(body);
    Begin(body, EMR_SETWINDOWORGEX), body.I32(0), body.I32(0), End(body);
    Begin(body, EMR_SETVIEWPORTEXTEX), body.I32(client.cx), body.I32(client.cy), End(body);
    Begin(body, EMR_SETVIEWPORTORGEX), body.I32(0), body.I32(0), End(body);
    // Text draws without a box behind it, as on every other surface.
    Begin(body, EMR_SETBKMODE), body.U32(kTransparent), End(body);
    // States the starting colour outright, so that the reader and m_state agree before the first
    // call.
    Begin(body, EMR_SETBKCOLOR), body.U32(m_state.background), End(body);
    // The type of the recorded call selects the Record overload.
    for (const MetafileWriter::Call& call : m_picture.Calls()) std::visit([&](const auto& c) { Record(body, c); }, call);
    // No palette entries; the last field repeats the size of this record, five values of four
    // bytes.
    Begin(body, EMR_EOF), body.U32(0), body.U32(16), body.U32(20), End(body);

    Bytes file;
    // Must follow the body, whose records have by now settled m_records and m_handles.
    Header(file, body.Size());
    file.Append(body.Data());
    return std::move(file.Data());
  }

 private:
  // The part of the drawing state the encoder itself needs: the font to measure text, the
  // background colour to set it back after a fill.
  struct State {
    Font font;
    Color background = Rgb(255, 255, 255);
  };

  void Begin(Bytes& out, uint32_t type) {
    m_start = out.Size();
    out.U32(type);
    out.U32(0);  // size, filled in by End
    ++m_records;
  }
  void End(Bytes& out) {
    // Padding comes before the size is taken, as record sizes are multiples of four and include
    // it.
    out.PadTo4();
    const auto size = static_cast<uint32_t>(out.Size() - m_start);
    // Overwrites the size field, the four bytes after the type, low byte first.
    for (int i = 0; i < 4; ++i) out.Data()[m_start + 4 + i] = static_cast<char>(size >> (8 * i));
  }

  void Header(Bytes& out, size_t bodySize) {
    const Size client = m_picture.ClientSize();
    // Two strings, each ended by a null, and one more null to close the list: 21 characters in
    // all.
    const std::u16string description = u"Zeq" + std::u16string(1, u'\0') + u"Graphics Export" +
                                       std::u16string(2, u'\0');
    // Pixels to hundredths of a millimetre, rounded to nearest: 100 pixels on a screen 400 mm and
    // 1600 pixels wide would give 2500.
    auto frame = [](int v, int millimetres, int pixels) {
      return static_cast<int32_t>(std::floor(double(v) * millimetres * 100 / pixels + 0.5));
    };
    constexpr uint32_t kHeaderSize = 108;
    // 42 bytes of description are padded to 44, which makes a header record of 152 bytes.
    const uint32_t headerRecord = kHeaderSize + static_cast<uint32_t>((description.size() * 2 + 3) / 4 * 4);
    out.U32(EMR_HEADER);
    out.U32(headerRecord);
    // These bounds are inclusive, hence the 1 taken off.
    out.Rect({0, 0, client.cx - 1, client.cy - 1});
    out.Rect({0, 0, frame(client.cx, kReferenceScreenMillimetres.cx, kReferenceScreenPixels.cx),
              frame(client.cy, kReferenceScreenMillimetres.cy, kReferenceScreenPixels.cy)});
    out.U32(kSignature);
    out.U32(0x10000);
    out.U32(static_cast<uint32_t>(headerRecord + bodySize));
    // The header is written without Begin, so it adds itself to the count.
    out.U32(m_records + 1);
    // Handle 0 is reserved, so the count is one more than the objects created.
    out.U16(static_cast<uint16_t>(m_handles.size() + 1));
    out.U16(0);
    // Counted in characters with their nulls, not in bytes.
    out.U32(static_cast<uint32_t>(description.size()));
    out.U32(kHeaderSize);
    out.U32(0);  // palette entries
    out.I32(kReferenceScreenPixels.cx);
    out.I32(kReferenceScreenPixels.cy);
    out.I32(kReferenceScreenMillimetres.cx);
    out.I32(kReferenceScreenMillimetres.cy);
    out.U32(0), out.U32(0), out.U32(0);  // no pixel format, no OpenGL
    // The same screen size in micrometres.
    out.I32(kReferenceScreenMillimetres.cx * 1000);
    out.I32(kReferenceScreenMillimetres.cy * 1000);
    out.Text(description);
    out.PadTo4();
  }

  // Selects the object whose creation record body is given, creating it the
  // first time: equal pens, brushes and fonts share one handle, and no object
  // is deleted while a saved state may still select it.
  void SelectObject(Bytes& out, uint32_t createType, const std::string& body) {
    // The record type leads the key, so a pen and a brush with equal bytes stay apart. The new
    // handle is worked out before the insertion, so the first is 1; for a known key it is dropped.
    auto [it, created] = m_handles.try_emplace(std::to_string(createType) + body,
                                               static_cast<uint32_t>(m_handles.size() + 1));
    if (created) {
      Begin(out, createType), out.U32(it->second), out.Append(body), End(out);
    }
    Begin(out, EMR_SELECTOBJECT), out.U32(it->second), End(out);
  }

  void Record(Bytes& out, const MetafileWriter::SaveCall&) {
    // Mirrors the reader's own stack, so that after a restore m_state again holds the font and
    // background in force there.
    m_saved.push_back(m_state);
    Begin(out, EMR_SAVEDC), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::RestoreCall&) {
    // A restore without a save leaves m_state alone.
    if (!m_saved.empty()) m_state = m_saved.back(), m_saved.pop_back();
    // -1 means the most recently saved state.
    Begin(out, EMR_RESTOREDC), out.I32(-1), End(out);
  }
  void Record(Bytes& out, const Pen& pen) {
    Bytes body;
    body.U32(static_cast<uint32_t>(pen.style));
    // The width is stored as a point whose y is not used.
    body.I32(pen.width), body.I32(0);
    body.U32(pen.color);
    SelectObject(out, EMR_CREATEPEN, body.Data());
  }
  void Record(Bytes& out, const MetafileWriter::BrushCall& c) {
    Bytes body;
    body.U32(0), body.U32(c.color), body.U32(0);  // solid
    SelectObject(out, EMR_CREATEBRUSHINDIRECT, body.Data());
  }
  void Record(Bytes& out, const MetafileWriter::HollowBrushCall&) {
    Begin(out, EMR_SELECTOBJECT), out.U32(kNullBrush), End(out);
  }
  void Record(Bytes& out, const Font& font) {
    // Kept because later text is measured with it.
    m_state.font = font;
    // The negative sign asks for character height, not cell height. At ten units per pixel, 10
    // points (height 100) give -133. The lower limit of 1 keeps out 0, which would mean a default
    // size.
    Bytes body;
    // Character height in logical units: tenths of a point at 96 pixels per inch.
    body.I32(-static_cast<int32_t>(std::lround(std::max(1, font.height) / 10.0 * 96 / 72 * kUnits)));
    body.I32(0);
    // Escapement and orientation are equal, so the letters turn with their line.
    body.I32(font.escapement), body.I32(font.escapement);
    body.I32(font.weight);
    body.U8(font.italic), body.U8(font.underline), body.U8(0), body.U8(1);  // default character set
    body.U8(0), body.U8(0), body.U8(0), body.U8(0);
    // The field holds exactly 32 units; cutting at 31 leaves room for the closing null.
    std::u16string face = ToUtf16(font.face.empty() ? std::wstring(L"Arial") : font.face).substr(0, 31);
    face.resize(32, u'\0');
    body.Text(face);
    SelectObject(out, EMR_EXTCREATEFONTINDIRECTW, body.Data());
  }
  void Record(Bytes& out, const MetafileWriter::TextColorCall& c) {
    Begin(out, EMR_SETTEXTCOLOR), out.U32(c.color), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::TextAlignCall& c) {
    Begin(out, EMR_SETTEXTALIGN), out.U32(c.align), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::BackgroundCall& c) {
    // Remembered because a fill changes the reader's background colour and must set it back.
    m_state.background = c.color;
    Begin(out, EMR_SETBKCOLOR), out.U32(c.color), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::ClipCall& c) {
    Begin(out, EMR_INTERSECTCLIPRECT), out.Rect(c.rect), End(out);
  }
  void Record(Bytes& out, const Transform& t) {
    Begin(out, EMR_SETWORLDTRANSFORM);
    for (double v : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) out.F32(static_cast<float>(v));
    End(out);
  }
  void Record(Bytes& out, const MetafileWriter::LineCall& c) {
    // A line takes two records. The second leaves out its end point, as DrawingContext::Line
    // requires.
    Begin(out, EMR_MOVETOEX), out.I32(c.from.x), out.I32(c.from.y), End(out);
    Begin(out, EMR_LINETO), out.I32(c.to.x), out.I32(c.to.y), End(out);
  }
  // Polylines and polygons share this layout and differ in the record type.
  void Points(Bytes& out, uint32_t type, const std::vector<Point>& points) {
    Begin(out, type);
    out.Rect(PixelBounds(points));
    out.U32(static_cast<uint32_t>(points.size()));
    for (const Point& p : points) out.I32(p.x), out.I32(p.y);
    End(out);
  }
  void Record(Bytes& out, const MetafileWriter::PolylineCall& c) { Points(out, EMR_POLYLINE, c.points); }
  void Record(Bytes& out, const MetafileWriter::PolygonCall& c) { Points(out, EMR_POLYGON, c.points); }
  void Record(Bytes& out, const MetafileWriter::EllipseCall& c) {
    Begin(out, EMR_ELLIPSE), out.Rect(c.bounds), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::FillCall& c) {
    // A solid rectangle is an opaque text record without text, drawn in the
    // background colour; the background colour is set back afterwards.
    Begin(out, EMR_SETBKCOLOR), out.U32(c.color), End(out);
    Text(out, {c.rect.left, c.rect.top}, {}, kOpaqueOption, c.rect);
    // The fill never touched m_state, so it still holds the colour the drawing had set.
    Begin(out, EMR_SETBKCOLOR), out.U32(m_state.background), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::PixelCall& c) {
    Begin(out, EMR_SETPIXELV), out.I32(c.point.x), out.I32(c.point.y), out.U32(c.color), End(out);
  }
  void Record(Bytes& out, const MetafileWriter::TextCall& c) {
    // Without the opaque option the rectangle is not used, so an empty one is passed.
    Text(out, c.at, ToUtf16(c.text), 0, {0, 0, -1, -1});
  }
  void Text(Bytes& out, Point at, const std::u16string& text, uint32_t options, const platform::Rect& rect) {
    // The size of all fields before the text, type and size included.
    constexpr uint32_t kStringOffset = 76;
    const auto count = static_cast<uint32_t>(text.size());
    // The advances start after the padded text: 3 characters take 6 bytes, padded to 8, so they
    // begin at 84.
    const uint32_t dxOffset = kStringOffset + (count * 2 + 3) / 4 * 4;
    Begin(out, EMR_EXTTEXTOUTW);
    out.Rect({0, 0, -1, -1});  // bounds: not used by readers
    out.U32(1);                // compatible graphics mode
    out.F32(0), out.F32(0);
    out.I32(at.x), out.I32(at.y);
    out.U32(count);
    out.U32(kStringOffset);
    out.U32(options);
    out.Rect(rect);
    out.U32(dxOffset);
    out.Text(text);
    out.PadTo4();
    // Advance of every character, measured one by one in the current font.
    for (char16_t ch : text) {
      const wchar_t one = ch;
      // Gives one advance for each of the count units, turned from pixels into logical units. The
      // font is the one in force at this call, which is why m_state must follow saves and
      // restores.
      out.I32(m_picture.MeasurePixels(m_state.font, std::wstring_view(&one, 1)).cx * kUnits);
    }
    End(out);
  }
  void Record(Bytes& out, const MetafileWriter::ImageCall& c) {
    // The recorded rows are unpadded; the file's are not: a width of 5 takes 8 bytes.
    const uint32_t stride = (static_cast<uint32_t>(c.width) + 3) / 4 * 4;
    const uint32_t bitsSize = stride * static_cast<uint32_t>(c.height);
    // The information header and a full table take 40 + 1024 bytes, so the bits start at 80 + 1064
    // = 1144.
    constexpr uint32_t kFixed = 80, kInfo = 40 + 256 * 4;
    Begin(out, EMR_STRETCHDIBITS);
    // Right and bottom lie outside the target, so 1 is taken off to reach the last pixel covered.
    out.Rect({c.target.left / kUnits, c.target.top / kUnits, (c.target.right - 1) / kUnits,
              (c.target.bottom - 1) / kUnits});
    out.I32(c.target.left), out.I32(c.target.top);
    // The source is the whole image.
    out.I32(0), out.I32(0), out.I32(c.width), out.I32(c.height);
    out.U32(kFixed), out.U32(kInfo), out.U32(kFixed + kInfo), out.U32(bitsSize);
    out.U32(0);  // colours are RGB entries
    out.U32(kSourceCopy);
    out.I32(c.target.Width()), out.I32(c.target.Height());
    // The positive height announces bottom-up rows, which the loop at the end supplies.
    out.U32(40), out.I32(c.width), out.I32(c.height), out.U16(1), out.U16(8);
    out.U32(0), out.U32(bitsSize), out.I32(0), out.I32(0), out.U32(256), out.U32(0);
    for (size_t i = 0; i < 256; ++i) {
      // The table has 256 entries whatever the picture holds, to match kInfo; the missing ones are
      // black.
      const Color color = i < c.colors.size() ? c.colors[i] : 0;
      out.U8(static_cast<uint8_t>(BlueOf(color))), out.U8(static_cast<uint8_t>(GreenOf(color)));
      out.U8(static_cast<uint8_t>(RedOf(color))), out.U8(0);
    }
    // Rows bottom up, each padded to four bytes.
    const std::string padding(stride - static_cast<uint32_t>(c.width), '\0');
    for (int y = c.height - 1; y >= 0; --y) {
      out.Append({reinterpret_cast<const char*>(c.bits.data()) + static_cast<size_t>(y) * c.width,
                  static_cast<size_t>(c.width)});
      out.Append(padding);
    }
    End(out);
  }

  const MetafileWriter& m_picture;
  State m_state;
  std::vector<State> m_saved;
  // Handles by record type and creation bytes. The size of the map numbers the next handle, so
  // entries must stay in it.
  std::map<std::string, uint32_t> m_handles;
  uint32_t m_records = 0;
  // Where the open record begins; End needs it to find the size field.
  size_t m_start = 0;
};

}  // namespace

std::string EncodeEmf(const MetafileWriter& picture) { return Encoder(picture).Encode(); }

}  // namespace platform
