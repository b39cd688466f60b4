// URL parsing and serialization after the WHATWG URL Standard.
//
// `url::parse` runs the standard's basic URL parser over UTF-8 text and answers a `Url` (the
// parsed record) or the display text of the failure. The getters give the texts of the URL API
// (href, origin, protocol, host, ...); the record accessors keep the distinctions those texts
// lose (an absent query versus an empty one, an absent host versus an empty one).
//
// Failure texts, one per kind of failure the parser can meet:
//   "empty host"                                   a special URL (or credentials) without a host
//   "invalid port number"                          the port is not a decimal number up to 65535
//   "invalid IPv4 address"                         the host ends in a number but is no IPv4 address
//   "invalid IPv6 address"                         a bracketed host is no IPv6 address
//   "invalid domain character"                     the host holds a code point a host may not hold
//   "invalid international domain name"            the host has no ASCII form (UTS #46)
//   "relative URL without a base"                  no scheme and no base
//   "relative URL with a cannot-be-a-base base"    no scheme and the base has an opaque path
//   "URLs more than 4 GB are not supported"        the text is 4 GiB or longer
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka::url {

class Url {
  public:
    // The record.
    std::string_view scheme() const { return scheme_; }  // lower case, without ":"
    bool special() const { return special_port_ != kNotSpecial; }
    bool has_host() const { return host_.has_value(); }
    std::optional<std::uint16_t> port_number() const;  // absent when none or the default
    std::optional<std::uint16_t> port_or_default() const;
    bool has_opaque_path() const { return opaque_path_; }
    std::optional<std::string_view> query() const;     // without "?"; absent differs from empty
    std::optional<std::string_view> fragment() const;  // without "#"; absent differs from empty

    // The URL API's texts.
    std::string href() const { return serialize(false); }
    std::string serialize(bool exclude_fragment) const;
    std::string origin() const;
    std::string protocol() const { return scheme_ + ":"; }
    std::string_view username() const { return username_; }
    std::string_view password() const { return password_; }
    std::string host() const;  // hostname, then ":" and the port when there is one
    std::string_view hostname() const { return host_ ? std::string_view(*host_) : std::string_view(); }
    std::string port() const;
    std::string_view pathname() const { return path_; }
    std::string search() const;
    std::string hash() const;

    // Setters. The path is parsed as a path (percent-encoded, "." and ".." resolved); it is left
    // alone on a URL with an opaque path. set_query and set_fragment take the text without its
    // separator and remove the component when given none, so an empty one stays present.
    // set_search and set_hash are the URL API's forms: a leading "?" or "#" is dropped and an
    // empty text removes the component.
    void set_pathname(std::string_view value);
    void set_query(std::optional<std::string_view> value);
    void set_fragment(std::optional<std::string_view> value);
    void set_search(std::string_view value);
    void set_hash(std::string_view value);

  private:
    friend class Parser;
    void strip_trailing_spaces_from_opaque_path();
    static constexpr int kNotSpecial = -2;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;  // serialized host
    std::string path_;                 // serialized path: "/seg/seg", or the opaque path
    std::string query_;
    std::string fragment_;
    int port_ = -1;                   // -1: none
    int special_port_ = kNotSpecial;  // default port of a special scheme, -1 for file
    bool opaque_path_ = false;
    bool has_query_ = false;
    bool has_fragment_ = false;
};

// Parses `input` as an absolute URL or, given `base`, as a URL reference against it.
Result<Url> parse(std::string_view input);
Result<Url> parse(std::string_view input, const Url& base);

}  // namespace tessarka::url
