// The plug-in's own resources: its bundle folder (the folder of the code that holds the engine)
// and the PNG images in its "Resources" folder, such as the tool cursors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "port/gfx/image.h"

inline constexpr char kAnnoResourcesFolder[] = "Resources";
inline constexpr char kAnnoPngType[] = "png";

// The plug-in's bundle folder, found once and kept; empty when it cannot be found.
std::string AnnoBundlePath();

// "<bundle>/Resources/<name>.<type>" when a file is there; empty otherwise, and for an empty
// name or a name that would leave the resource folder (a "/", or "." / ".." alone), logged.
std::string AnnoResourcePath(std::string_view name, std::string_view type);

// The PNG resource of that name; none when the name is empty, there is no such resource, or its
// file cannot be read as a PNG (logged).
std::optional<port::gfx::Image> AnnoImage(std::string_view name);

// Tests: use `path` as the bundle folder; an empty path goes back to the one found.
void SetAnnoBundlePathForTesting(std::string path);
