"""A throwaway SMTP server for the mass-mail tests.

Every message it accepts lands in OUT as N.eml (the bytes as received) and
N.json (envelope, whether the session was encrypted and logged in). Each
new connection adds a line to OUT/connections, each login attempt one to
OUT/auth. The chosen port is written to OUT/port once the server listens.
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult

p = argparse.ArgumentParser()
p.add_argument("--out", required=True)
p.add_argument("--cert")
p.add_argument("--key")
p.add_argument("--implicit-tls", action="store_true")
p.add_argument("--auth", help="USER:PASSWORD the server accepts")
p.add_argument("--refuse", action="append", default=[], help="recipient answered with 550")
p.add_argument("--hang-after", type=int, help="after this many messages, never answer the end of a message")
args = p.parse_args()
out = args.out


def note(name, text):
    with open(os.path.join(out, name), "a") as f:
        f.write(text + "\n")


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.hang_after is not None and self.count >= args.hang_after:
            note("hung", "data")
            await asyncio.sleep(3600)
        self.count += 1
        base = os.path.join(out, "%04d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                       "tls": session.ssl is not None or args.implicit_tls,
                       "auth": bool(session.authenticated)}, f)
        return "250 Message accepted for delivery"


def authenticator(server, session, envelope, mechanism, auth_data):
    user, password = (args.auth or ":").split(":", 1)
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    note("auth", "tls=%s ok=%s" % (session.ssl is not None or args.implicit_tls, ok))
    return AuthResult(success=ok)


class CountingSMTP(SMTP):
    def connection_made(self, transport):
        if self._original_transport is None:
            note("connections", "open")
        super().connection_made(transport)


class SinkController(Controller):
    def factory(self):
        return CountingSMTP(self.handler, **self.SMTP_kwargs)


context = None
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]

kwargs = dict(hostname="127.0.0.1", port=port, server_hostname="localhost")
if args.auth:
    kwargs.update(authenticator=authenticator, auth_require_tls=False)
if context and args.implicit_tls:
    kwargs["ssl_context"] = context
elif context:
    kwargs["tls_context"] = context

controller = SinkController(Handler(), **kwargs)
controller.start()
# The controller's own readiness probe is not a client.
try:
    os.remove(os.path.join(out, "connections"))
except FileNotFoundError:
    pass
with open(os.path.join(out, "port.tmp"), "w") as f:
    f.write(str(port))
os.rename(os.path.join(out, "port.tmp"), os.path.join(out, "port"))
try:
    while True:
        time.sleep(1)
except KeyboardInterrupt:
    pass
finally:
    controller.stop()
