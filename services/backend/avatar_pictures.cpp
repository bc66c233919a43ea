#include "services/backend/avatar_pictures.h"

#include <fstream>
#include <sstream>

namespace ruvo::backend {
namespace fs = std::filesystem;
namespace http = boost::beast::http;

bool IsAvatarPictureName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 64) return false;
  const std::string_view extension = name.substr(dot);
  if (extension != ".png" && extension != ".svg") return false;
  for (char c : name.substr(0, dot))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

void MountAvatarPictures(services::HttpRouter& router, const fs::path& dataDir) {
  const fs::path folder = dataDir / "avatars";
  std::error_code ec;
  fs::create_directories(folder, ec);
  router.AddPrefix(
      http::verb::get, kAvatarPicturesPrefix,
      [folder](const services::HttpRequest& request, const services::HttpContext&) {
        const std::string_view name = services::TargetPath(services::StdView(request.target()))
                                          .substr(std::string_view(kAvatarPicturesPrefix).size());
        auto missing = [&] {
          return services::MakeJsonError(request, http::status::not_found, "no such picture");
        };
        if (!IsAvatarPictureName(name)) return missing();
        const fs::path file = folder / std::string(name);
        std::error_code error;
        if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > kMaxAvatarPictureBytes || error)
          return missing();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in && !in.eof()) return missing();
        auto response = services::MakeResponse(request, http::status::ok, bytes.str(),
                                               name.ends_with(".png") ? "image/png" : "image/svg+xml");
        response.set(http::field::cache_control, "public, max-age=3600");
        return response;
      },
      {}, services::HandlerThread::kBlocking);
}

}  // namespace ruvo::backend
