// Throwaway TLS material for tests, made with the openssl command in a temporary directory: a private
// certificate authority, a server certificate it signed for the address 127.0.0.1 only (so a check of the
// name "localhost" fails), and a second authority that signed nothing the server holds.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ruvo::test_support {

class TestCertificates {
 public:
  TestCertificates() {
    char pattern[] = "/tmp/ruvo-tls-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::string d = dir_.string();
    // Elliptic-curve keys: made in milliseconds, where RSA keys take a noticeable part of a second.
    const std::string key =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 ";
    const std::string commands =
        "cd '" + d + "' && " + key + "-keyout ca.key -out ca.pem -subj '/CN=Ruvo test authority' && " + key +
        "-keyout other-ca.key -out other-ca.pem -subj '/CN=Another test authority' && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key "
        "-out server.csr -subj '/CN=127.0.0.1' && "
        "printf 'subjectAltName=IP:127.0.0.1\\n' > san.ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext "
        "-out server.pem";
    ok_ = std::system(("(" + commands + ") > '" + d + "/openssl.log' 2>&1").c_str()) == 0;
  }
  ~TestCertificates() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  bool Ok() const { return ok_; }
  std::string CaFile() const { return (dir_ / "ca.pem").string(); }
  std::string OtherCaFile() const { return (dir_ / "other-ca.pem").string(); }
  std::string CertFile() const { return (dir_ / "server.pem").string(); }
  std::string KeyFile() const { return (dir_ / "server.key").string(); }
  // A key that is not the server certificate's.
  std::string OtherKeyFile() const { return (dir_ / "other-ca.key").string(); }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace ruvo::test_support
