#pragma once

// The client's HTTP routine: one request on a worker thread of its own while the calling thread
// waits, keeping the windows alive when it is the window thread. Requests go through the
// process-wide cookie jar (cookie_store.h): they send its matching cookies and store the cookies
// that their responses set.

#include "util/text.h"

namespace xy {

// Sets up the HTTP library for the whole process. Call it on the window thread before starting a
// worker that makes requests: a worker that set it up itself could do so while the program is
// ending and the library's own clean-up runs, which crashes.
void PrepareHttp();

// Sends one request to url and returns the response body, or empty bytes on any failure (no
// connection, no complete answer within the time-out, a method other than GET or POST). An HTTP
// error status is no failure: the error page comes back like any other body.
//
// method: empty or "GET" in any case sends a GET; "POST" in any case a POST with body; anything
// else sends nothing. proxy: "host:port" of an HTTP proxy, or blank for a direct connection.
// user and password: credentials for the server, when not blank. headers: extra request header
// lines, each ended by CR LF. timeoutSeconds: 0 (or less) means 90. responseHeaders, when given,
// receives the status line and header lines of the response, each ended by CR LF, whole.
Bytes HttpRequest(const Text& url, const Text& method = {}, const Text& proxy = {},
                  const Text& user = {}, const Text& password = {}, const Text& headers = {},
                  const Bytes& body = {}, int timeoutSeconds = 0, Text* responseHeaders = nullptr);

} // namespace xy
