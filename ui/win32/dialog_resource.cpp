#include "ui/win32/dialog_resource.h"

#include <cstring>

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

}  // namespace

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
