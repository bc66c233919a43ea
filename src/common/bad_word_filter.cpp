/*
 * Compiles each listed word into a regular expression once and then searches texts for the first
 * one that hits. Entries pass through ToRegexPattern, whose word boundaries keep "hell" from
 * matching inside "hello". The built-in list and its filter are function statics, created on first
 * use and shared by later calls.
 */
#include "common/bad_word_filter.h"

namespace ruvo {

ProfanityFilter::ProfanityFilter(std::vector<std::string> blackListWords)
    : BlackListWords_(std::move(blackListWords)) {
  // Reads the member, not the parameter, which has been moved from by now.
  patterns_.reserve(BlackListWords_.size());
  for (const auto& w : BlackListWords_)
    patterns_.emplace_back(ToRegexPattern(w),
                           std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
}

std::string ProfanityFilter::ToRegexPattern(std::string_view entry) {
  static const std::string_view kSpecial = R"(\^$.|?*+()[]{}/-)";
  std::string p;
  for (char c : entry) {
    // The two wildcards are tested before kSpecial, which also contains them; otherwise they would
    // be escaped as literals. For example, "a?b.c" becomes "\ba.b\.c\b".
    if (c == '*')
      p += ".*?";
    else if (c == '?')
      p += ".";
    else if (kSpecial.find(c) != std::string_view::npos)
      (p += '\\') += c;
    else
      p += c;
  }
  if (p.rfind(".*?", 0) == 0) p = "(^\\b)*?" + p.substr(3);
  return "\\b" + p + "\\b";
}

// Three outcomes: true, false, or no value for an empty text. The error string is written only in
// the last case, so a caller must not read it as a general status.
std::optional<bool> ProfanityFilter::ContainsBadWord(std::string_view text, std::string* error) const {
  if (text.empty()) {
    if (error) *error = "Text is required";
    return std::nullopt;
  }
  const std::string s(text);
  for (const auto& re : patterns_)
    if (std::regex_search(s, re)) return true;
  return false;
}

const std::vector<std::string>& BadWordFilter::builtInList() {
  static const std::vector<std::string> words = {
      "arse",      "arsehole",  "ass",          "asshole", "bastard",  "bitch",    "bitches", "bloody",
      "bollocks",  "boner",     "boobs",        "bugger",  "bullshit", "butthole", "clit",    "cock",
      "crap",      "cunt",      "damn",         "dick",    "dickhead", "dildo",    "douche",  "douchebag",
      "dumbass",   "fag",       "faggot",       "fck",     "fuck",     "fucked",   "fucker",  "fucking",
      "fuk",       "goddamn",   "hell",         "horny",   "jackass",  "jerk",     "jizz",    "knob",
      "lmao",      "milf",      "motherfucker", "nigger",  "nigga",    "orgasm",   "penis",   "piss",
      "pissed",    "porn",      "prick",        "pussy",   "retard",   "scrotum",  "shit",    "shitty",
      "slut",      "spastic",   "stfu",         "tits",    "twat",     "wank",     "wanker",  "whore",
      "wtf",       "bellend",   "Hitler",       "Nazi",    "f u c k",  "s h i t",  "c u n t", "d i c k",
      "b i t c h", "screw you", "blow job",     "cum",     "anus",     "crappy",   "poop"};
  return words;
}

const ProfanityFilter& BadWordFilter::profanityFilter() {
  static const ProfanityFilter filter(builtInList());
  return filter;
}

}  // namespace ruvo
