#pragma once

#include <string>

// How the host matches a request path against the URLs a component registered: the way the
// components themselves normalise their routes, so a path the host sends on is one the
// component recognises.
namespace frameworkhost {

// The path split at "/" with the empty segments dropped (a leading, trailing or doubled "/"),
// each segment of digits only turned into "<id>" and each other segment of exactly 32
// characters into "<guid>"; then "/" followed by the segments joined with "/". The empty text
// when there are no segments.
std::string normalizeUrl(const std::string& url);

// Whether `path` reaches the registered URL `pattern`: the same text, or the same after both
// are normalised (so a 32-character segment reaches "<guid>").
bool urlMatches(const std::string& pattern, const std::string& path);

// "/" followed by the first three non-empty segments of `url` ("/Orbit/v1/visitorManagement"),
// the part of a registered URL that claims the paths below it; empty when it has fewer.
std::string urlPrefix(const std::string& url);

}  // namespace frameworkhost
