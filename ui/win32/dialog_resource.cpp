#include "ui/win32/dialog_resource.h"

#include <cstring>
#include <string>

namespace ui::win32 {
namespace {

// An extended template (DIALOGEX) starts with version 1 and 0xFFFF, then a
// help id, the extended style and the style; a classic one starts with the
// style and the extended style.
struct StyleOffsets {
  std::size_t style;
  std::size_t exStyle;
};

StyleOffsets OffsetsOf(const void* data, std::size_t size) {
  WORD head[2] = {};
  if (size >= sizeof head) std::memcpy(head, data, sizeof head);
  if (head[0] == 1 && head[1] == 0xFFFF) return {12, 8};
  return {0, 4};
}

DWORD StyleFor(WindowKind kind, DWORD style) {
  switch (kind) {
    case WindowKind::Main:
    case WindowKind::Message: return (style & ~WS_VISIBLE & ~WS_CHILD) | WS_POPUP;
    case WindowKind::Page:
      return (style & ~(WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) | WS_CHILD;
  }
  return style;
}

DWORD ExStyleFor(WindowKind kind, DWORD exStyle) {
  return kind == WindowKind::Page ? exStyle | WS_EX_CONTROLPARENT : exStyle;
}

// Reads an extended template (DIALOGEX) item by item; a read past the end
// gives zeros.
class TemplateReader {
 public:
  TemplateReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}
  WORD Word() { return static_cast<WORD>(Take(2)); }
  DWORD Dword() { return static_cast<DWORD>(Take(4)); }
  void Skip(std::size_t bytes) { m_at += bytes; }
  void AlignToDword() { m_at = (m_at + 3) & ~std::size_t{3}; }
  bool AtEnd() const { return m_at >= m_size; }
  // A string or a number in its place (0xFFFF, then the number): the
  // number, or -1 for a string (skipped; `text` gets it when asked).
  int StringOrNumber(std::wstring* text = nullptr) {
    const WORD first = Word();
    if (first == 0xFFFF) return Word();
    for (WORD c = first; c != 0 && !AtEnd(); c = Word()) {
      if (text) text->push_back(static_cast<wchar_t>(c));
    }
    return -1;
  }

 private:
  DWORD Take(std::size_t bytes) {
    DWORD value = 0;
    if (m_at + bytes <= m_size) std::memcpy(&value, m_data + m_at, bytes);
    m_at += bytes;
    return value;
  }
  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

constexpr int kStaticClass = 0x0082;

}  // namespace

std::vector<PictureControl> PictureControls(const std::vector<DWORD>& dialogTemplate) {
  std::vector<PictureControl> pictures;
  TemplateReader r(reinterpret_cast<const BYTE*>(dialogTemplate.data()), dialogTemplate.size() * sizeof(DWORD));
  if (r.Word() != 1 || r.Word() != 0xFFFF) return pictures;  // not DIALOGEX
  r.Skip(8);  // help id, extended style
  const DWORD style = r.Dword();
  const WORD items = r.Word();
  r.Skip(8);  // x, y, cx, cy
  r.StringOrNumber();  // menu
  r.StringOrNumber();  // class
  r.StringOrNumber();  // caption
  if (style & (DS_SETFONT | DS_SHELLFONT)) {
    r.Skip(6);  // points, weight, italic, character set
    r.StringOrNumber();
  }
  for (WORD i = 0; i < items && !r.AtEnd(); ++i) {
    r.AlignToDword();
    r.Skip(8);  // help id, extended style
    const DWORD itemStyle = r.Dword();
    r.Skip(8);  // x, y, cx, cy
    const int id = static_cast<int>(r.Dword());
    std::wstring className;
    const int classNumber = r.StringOrNumber(&className);
    const int title = r.StringOrNumber();
    r.Skip(r.Word());  // creation data
    const bool isStatic = classNumber == kStaticClass || lstrcmpiW(className.c_str(), L"Static") == 0;
    if (isStatic && (itemStyle & SS_TYPEMASK) == SS_BITMAP && title >= 0) pictures.push_back({id, title});
  }
  return pictures;
}

std::vector<DWORD> LoadDialogTemplate(int templateNumber, WindowKind kind) {
  const HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(templateNumber), RT_DIALOG);
  if (!found) return {};
  const DWORD size = SizeofResource(program, found);
  HGLOBAL loaded = LoadResource(program, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size < 16) return {};

  std::vector<DWORD> copy((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  std::memcpy(copy.data(), data, size);
  auto* bytes = reinterpret_cast<unsigned char*>(copy.data());
  const StyleOffsets offsets = OffsetsOf(bytes, size);
  DWORD style = 0;
  DWORD exStyle = 0;
  std::memcpy(&style, bytes + offsets.style, sizeof style);
  std::memcpy(&exStyle, bytes + offsets.exStyle, sizeof exStyle);
  style = StyleFor(kind, style);
  exStyle = ExStyleFor(kind, exStyle);
  std::memcpy(bytes + offsets.style, &style, sizeof style);
  std::memcpy(bytes + offsets.exStyle, &exStyle, sizeof exStyle);
  return copy;
}

}  // namespace ui::win32
