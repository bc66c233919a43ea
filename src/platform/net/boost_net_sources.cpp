// The compiled parts of Asio (with its TLS streams) and Beast, built once here: every other file that
// includes them sees declarations only, under the *_SEPARATE_COMPILATION definitions the test and fuzz
// builds set.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
