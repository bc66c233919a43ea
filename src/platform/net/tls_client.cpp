/*
 * Prepares server checking for TLS clients in two steps: the context decides which authorities
 * count and makes a failed check end the handshake, and ExpectServerName then ties one connection
 * to one host, so it has to run before that connection's handshake. TlsFailureText words the error
 * a failed handshake returns.
 */
#include "platform/net/tls_client.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/error.hpp>

namespace ruvo::net {

std::unique_ptr<boost::asio::ssl::context> MakeTlsClientContext(const std::string& caFile,
                                                                std::string* whyNot) {
  namespace ssl = boost::asio::ssl;
  auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  boost::system::error_code ec;
  if (caFile.empty()) {
    context->set_default_verify_paths(ec);
  } else {
    context->load_verify_file(caFile, ec);
  }
  // Only a failure writes to whyNot, which must not be null then.
  if (ec) {
    *whyNot = caFile.empty() ? "no certificate authorities to check the server with: " + ec.message()
                             : "cannot read the certificate authorities in " + caFile + ": " + ec.message();
    return nullptr;
  }
  // Without verify_peer an OpenSSL client would complete the handshake even when the certificate
  // fails the check.
  context->set_verify_mode(ssl::verify_peer);
  return context;
}

bool ExpectServerName(SSL* connection, const std::string& host) {
  if (!connection) return false;
  X509_VERIFY_PARAM* check = SSL_get0_param(connection);
  // A whole-label wildcard such as *.example.com still matches a host; w*.example.com does not.
  X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  boost::system::error_code notAnAddress;
  boost::asio::ip::make_address(host, notAnAddress);
  if (!notAnAddress) return X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1;
  // Server Name Indication only for names: a server with several names picks the certificate by it.
  return X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) == 1 &&
         SSL_set_tlsext_host_name(connection, host.c_str()) == 1;
}

std::string TlsFailureText(const boost::system::error_code& ec) {
  if (ec.category() == boost::asio::error::get_ssl_category()) {
    // The value packs library and reason together; only the reason part compares with the SSL_R_
    // constants.
    const auto reason = ERR_GET_REASON(static_cast<unsigned long>(ec.value()));
    if (reason == SSL_R_CERTIFICATE_VERIFY_FAILED)
      return "the server's certificate is not trusted or not its own";
  }
  return ec.message();
}

}  // namespace ruvo::net
