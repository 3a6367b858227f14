#pragma once

// GnuTLS comes into every client with the LDAP library that Debian's libcurl links in; the
// client speaks neither LDAP nor GnuTLS (its TLS is OpenSSL's). Loaded, GnuTLS sets itself up at
// once (its lists of algorithms, its certificate syntax trees): some 120 KiB of heap in every
// client for nothing. GNUTLS_NO_IMPLICIT_INIT would prevent that, but only when in the
// environment before the program starts.

namespace xy {

// Undoes GnuTLS's own set-up when the library is loaded and nothing has used it yet (first thing
// in main()), so that the heap it held serves the client. A library that uses GnuTLS later sets
// it up again itself (gnutls_global_init()). Without GnuTLS in the process: nothing.
void ReleaseUnusedGnutls();

} // namespace xy
