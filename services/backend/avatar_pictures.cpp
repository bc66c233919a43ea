/*
 * Serves small public picture files from a folder through the HTTP router. Mounting a prefix
 * creates the folder and registers one GET handler that owns copies of the folder and prefix. Each
 * request passes the name check first and only then reaches the file system; a refused name and an
 * absent or oversized file get the same 404.
 */
#include "services/backend/avatar_pictures.h"

#include <fstream>
#include <sstream>

namespace ruvo::backend {
namespace fs = std::filesystem;
namespace http = boost::beast::http;

namespace {

bool IsPublicFileName(std::string_view name, bool withJson) {
  const size_t dot = name.rfind('.');
  // The dot's index is the stem's length, so 1 to 64 passes: ".png" has index 0 and is refused.
  if (dot == std::string_view::npos || dot == 0 || dot > 64) return false;
  const std::string_view extension = name.substr(dot);
  if (extension != ".png" && extension != ".svg" && !(withJson && extension == ".json")) return false;
  // The stem may hold no dot or slash, so "a.b.png" and "../x.png" both fail here and the name
  // cannot leave the folder.
  for (char c : name.substr(0, dot))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

const char* ContentTypeOf(std::string_view name) {
  if (name.ends_with(".png")) return "image/png";
  if (name.ends_with(".json")) return "application/json";
  return "image/svg+xml";
}

}  // namespace

bool IsAvatarPictureName(std::string_view name) {
  return IsPublicFileName(name, false);
}

void MountAvatarPictures(services::HttpRouter& router, const fs::path& dataDir) {
  MountPublicFolder(router, kAvatarPicturesPrefix, dataDir / "avatars", false);
}

void MountPublicFolder(services::HttpRouter& router, const char* prefix, const fs::path& folder,
                       bool withJson) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The handler runs after this call returns, hence its own copies of the folder and prefix.
  router.AddPrefix(
      http::verb::get, prefix,
      [folder, prefix = std::string(prefix), withJson](const services::HttpRequest& request,
                                                       const services::HttpContext&) {
        const std::string_view name =
            services::TargetPath(services::StdView(request.target())).substr(prefix.size());
        auto missing = [&] {
          return services::MakeJsonError(request, http::status::not_found, "no such picture");
        };
        if (!IsPublicFileName(name, withJson)) return missing();
        const fs::path file = folder / std::string(name);
        std::error_code error;
        // On an error file_size returns the largest uintmax_t, which also exceeds the limit. A
        // file of exactly 1048576 bytes is still served.
        if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > kMaxAvatarPictureBytes || error)
          return missing();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in && !in.eof()) return missing();
        auto response = services::MakeResponse(request, http::status::ok, bytes.str(), ContentTypeOf(name));
        response.set(http::field::cache_control, "public, max-age=3600");
        return response;
      },
      {}, services::HandlerThread::kBlocking);
}

}  // namespace ruvo::backend
