#!/usr/bin/python3
"""A real SMTP server on loopback for the e-mail tests: STARTTLS required, then a login.

smtp_server.py PORT CERT KEY USER PASSWORD OUTFILE [starttls|smtps|plain]
With smtps the connection is TLS from its first byte instead; plain offers no TLS at all.
Prints "ready" once it listens; writes each mail it takes to OUTFILE; ends when stdin closes.
"""
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, cert, key, user, password, outfile = sys.argv[1:7]
mode = sys.argv[7] if len(sys.argv) > 7 else "starttls"


class Keeper:
    async def handle_DATA(self, server, session, envelope):
        with open(outfile, "ab") as out:
            out.write(b"MAIL FROM " + envelope.mail_from.encode() + b"\n")
            for rcpt in envelope.rcpt_tos:
                out.write(b"RCPT TO " + rcpt.encode() + b"\n")
            out.write(envelope.original_content or envelope.content)
        return "250 OK"


def check(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == user.encode() \
            and auth_data.password == password.encode():
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
if mode == "plain":
    controller = Controller(Keeper(), hostname="127.0.0.1", port=int(port),
                            authenticator=check, auth_required=True, auth_require_tls=False)
elif mode == "smtps":
    controller = Controller(Keeper(), hostname="127.0.0.1", port=int(port), ssl_context=context,
                            authenticator=check, auth_required=True, auth_require_tls=False)
else:
    controller = Controller(Keeper(), hostname="127.0.0.1", port=int(port), tls_context=context,
                            require_starttls=True, authenticator=check, auth_required=True)
controller.start()
print("ready", flush=True)
sys.stdin.read()
controller.stop()
