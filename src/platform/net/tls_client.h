// TLS for the clients: a context that checks the server's certificate, and the server name to check.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>
#include <memory>
#include <string>

namespace ruvo::net {

// A client context (TLS 1.2 or later) that refuses a server whose certificate does not chain to the
// system's authorities, or only to the authorities in `caFile` (PEM) when it is given. Null, with the
// reason in `whyNot`, when `caFile` cannot be read.
std::unique_ptr<boost::asio::ssl::context> MakeTlsClientContext(const std::string& caFile,
                                                                std::string* whyNot);

// Makes the connection check that the certificate names `host` (a DNS name, or an IP address that must be
// among the certificate's addresses) and sends the name to the server. False when it cannot.
bool ExpectServerName(SSL* connection, const std::string& host);

// What a failed TLS handshake means, in a few words ("certificate verify failed", ...).
std::string TlsFailureText(const boost::system::error_code& ec);

}  // namespace ruvo::net
