/*
 * Maps each object kind to its script class keyword and its draw group through one constant table,
 * which both lookups scan in order. DrawGroupOf falls back to no group for a kind that is not in
 * the table. FindObjectKind never matches an empty keyword, so the plug-in kind cannot be declared
 * by keyword.
 */
#include "objects/object_kinds.h"

namespace vel {

namespace {

struct TKindEntry {
  ObjectKind kind;
  std::string_view keyword;  // empty for the plug-in kind, named by its class
  DrawGroup group;
};

// Entries follow the kind numbers, and several kinds share one group, such as buttons and scroll
// bars in the button group. Each keyword appears only once, so the first match is the only match.
// Most kinds have no group, so they are never updated or drawn by group.
constexpr TKindEntry kKinds[] = {
    {ObjectKind::System, "sys", DrawGroup::None},
    {ObjectKind::GameData, "dat", DrawGroup::None},
    {ObjectKind::SystemData, "sdat", DrawGroup::None},
    {ObjectKind::Sound, "snd", DrawGroup::None},
    {ObjectKind::DirectSound, "dsnd", DrawGroup::None},
    {ObjectKind::Image, "img", DrawGroup::Image},
    {ObjectKind::Message, "msg", DrawGroup::Message},
    {ObjectKind::Button, "btn", DrawGroup::Button},
    {ObjectKind::ScrollBar, "bar", DrawGroup::Button},
    {ObjectKind::Effect, "eff", DrawGroup::Effect},
    {ObjectKind::SysCursor, "scsr", DrawGroup::SysCursor},
    {ObjectKind::Cursor, "csr", DrawGroup::Cursor},
    {ObjectKind::Log, "log", DrawGroup::None},
    {ObjectKind::Camera, "cam", DrawGroup::Camera},
    {ObjectKind::Replace, "rep", DrawGroup::None},
    {ObjectKind::Path, "path", DrawGroup::None},
    {ObjectKind::DirectShow, "show", DrawGroup::Movie},
    {ObjectKind::SysImage, "simg", DrawGroup::SysImage},
    {ObjectKind::SysButton, "sbtn", DrawGroup::SysButton},
    {ObjectKind::File, "file", DrawGroup::None},
    {ObjectKind::TCP, "tcp", DrawGroup::None},
    {ObjectKind::Dialog, "dlg", DrawGroup::None},
    {ObjectKind::SkipLog, "slog", DrawGroup::None},
    {ObjectKind::FileLog, "flog", DrawGroup::None},
    {ObjectKind::Math, "math", DrawGroup::None},
    {ObjectKind::StringList, "list", DrawGroup::None},
    {ObjectKind::Config, "cfg", DrawGroup::None},
    {ObjectKind::Misc, "misc", DrawGroup::None},
    {ObjectKind::Input, "inp", DrawGroup::None},
    {ObjectKind::SystemKey, "skey", DrawGroup::None},
    {ObjectKind::Clipboard, "clip", DrawGroup::None},
    {ObjectKind::Dialogs, "dlgs", DrawGroup::None},
    {ObjectKind::DLLObject, "", DrawGroup::None},
    {ObjectKind::Extend, "ext", DrawGroup::Extend},
};

} // namespace

DrawGroup DrawGroupOf(ObjectKind kind) {
  // A linear scan over the table's entries, which is cheap at this size and is done once per
  // object at construction.
  for (const TKindEntry& entry : kKinds)
    if (entry.kind == kind) return entry.group;
  return DrawGroup::None;
}

std::optional<ObjectKind> FindObjectKind(std::string_view keyword) {
  // Rejected up front because the plug-in entry's keyword is empty and would otherwise match,
  // returning the plug-in kind for an empty word.
  if (keyword.empty()) return std::nullopt;
  for (const TKindEntry& entry : kKinds)
    if (entry.keyword == keyword) return entry.kind;
  return std::nullopt;
}

} // namespace vel
