// The avatar pictures the server serves: GET /avatars/<name> answers the file <data dir>/avatars/<name>,
// placed there by the operator. A name is 1–64 lower-case letters, digits, '-' or '_' with the extension
// .png or .svg; anything else (another character, a path, a dot-dot) answers 404 without touching the
// file system beyond that folder. No ticket is needed: pictures are public, like a leaderboard row's.
#pragma once

#include <filesystem>
#include <string_view>

#include "services/server/http_router.h"

namespace ruvo::backend {

inline constexpr const char* kAvatarPicturesPrefix = "/avatars/";
inline constexpr size_t kMaxAvatarPictureBytes = 1 << 20;

// Whether `name` may name a picture (the rule above).
bool IsAvatarPictureName(std::string_view name);

// `dataDir` is copied; its "avatars" folder is created when missing.
void MountAvatarPictures(services::HttpRouter& router, const std::filesystem::path& dataDir);

// GET <prefix><name> answers <folder>/<name> by the rule above, with ".json" files too when `withJson`.
void MountPublicFolder(services::HttpRouter& router, const char* prefix, const std::filesystem::path& folder,
                       bool withJson);

}  // namespace ruvo::backend
