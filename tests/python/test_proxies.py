"""Requests by way of the proxies that the environment names."""

import base64
import contextlib
import tempfile
import threading
import unittest
from unittest import mock

from pysocialnetwork import connection, hostcallback, youtube
from pysocialnetwork.connection import Origin, proxy_for
from pysocialnetwork.errors import Transient, UploadError
from pysocialnetwork.login import Login
from pysocialnetwork.vimeo import Uploader

import support
from support import Host, Reply, Server, in_turn, make_wire


class Proxies(unittest.TestCase):
    def test_plain_requests_go_through_the_proxy_of_the_environment(self):
        with Server(in_turn(Reply(200, b"by proxy"))) as proxy:
            address = "http://us%%65r:p%%40ss@127.0.0.1:%d" % proxy.port
            with support.environment(http_proxy=address), make_wire() as wire:
                self.assertEqual(wire.exchange("GET", "http://service.invalid/p?q").body, b"by proxy")
        request = proxy.requests[0]
        self.assertEqual(request.path, "http://service.invalid/p?q")
        self.assertEqual(request.headers["Host"], "service.invalid")
        self.assertEqual(base64.b64decode(request.headers["Proxy-Authorization"][6:]), b"user:p@ss")

    def test_https_goes_through_a_tunnel_that_the_proxy_may_refuse(self):
        with Server(in_turn(Reply(407))) as proxy:
            with support.environment(https_proxy="http://u:p@127.0.0.1:%d" % proxy.port), make_wire() as wire:
                with self.assertRaisesRegex(UploadError, "proxy refused the connection with status 407"):
                    wire.exchange("GET", "https://service.invalid/secret")
        self.assertEqual((proxy.requests[0].method, proxy.requests[0].path), ("CONNECT", "service.invalid:443"))
        self.assertEqual(base64.b64decode(proxy.requests[0].headers["Proxy-Authorization"][6:]), b"u:p")

    def test_this_machine_itself_is_reached_without_a_proxy(self):
        with Server(in_turn(Reply(200, b"straight"))) as server:
            with support.environment(http_proxy="http://127.0.0.1:9"), make_wire() as wire:
                self.assertEqual(wire.exchange("GET", server.url).body, b"straight")
        with support.environment(all_proxy="http://p:1"):
            for host, direct in (
                ("127.0.0.1", True),
                ("127.8.8.8", True),
                ("::1", True),
                ("localhost", True),
                ("notlocalhost", False),
            ):
                self.assertEqual(proxy_for(Origin("http", host, 80)) is None, direct, host)

    def test_the_systems_plain_proxy_may_come_with_the_kind_of_what_it_is_for(self):
        https = Origin("https", "h.example", 443)
        found = mock.patch("urllib.request.getproxies", lambda: {"https": "https://p.example:8080"})
        with support.environment(), found:
            with mock.patch.object(connection, "WINDOWS", True):
                self.assertEqual((proxy_for(https).hostname, proxy_for(https).port), ("p.example", 8080))
                with support.environment(https_proxy="https://p.example:8080"):
                    with self.assertRaisesRegex(UploadError, "of the kind https"):
                        proxy_for(https)
            with mock.patch.object(connection, "WINDOWS", False), self.assertRaises(UploadError):
                proxy_for(https)

    def test_a_proxy_that_is_busy_is_tried_again(self):
        with Server(in_turn(Reply(502))) as proxy:
            with support.environment(https_proxy="http://127.0.0.1:%d" % proxy.port), make_wire() as wire:
                with self.assertRaisesRegex(Transient, "status 502"):
                    wire.run(lambda: wire.exchange("GET", "https://service.invalid/"), repeatable=False)
            self.assertEqual(len(proxy.requests), support.QUICK.attempts)

    def test_an_upload_that_a_busy_proxy_breaks_off_goes_on(self):
        sessions, contents, ranges, refused, busy = [], {}, [], [], threading.Event()

        def respond(request):
            if request.method == "POST":
                sessions.append("/session%d" % len(sessions))
                contents[sessions[-1]] = b""
                return Reply(200, "{}", {"Location": "https://service.invalid" + sessions[-1]})
            ranges.append(request.headers["Content-Range"])
            contents[request.path] += request.body
            reached = len(contents[request.path])
            if reached == len(content):
                return Reply(200, '{"id": "v"}')
            if request.body:
                busy.set()
            # So that what follows has to come through the proxy anew.
            return Reply(308, b"", {"Range": "bytes=0-%d" % (reached - 1), "Connection": "close"})

        def tunnel(connection):
            self.assertTrue(connection.recv(65536).startswith(b"CONNECT service.invalid:443 "))
            if busy.is_set():
                refused.append(1)
                connection.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            else:
                connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                support.relay(connection, server.port)

        host = Host()
        uploader = host.attach(support.quick(youtube.Uploader()))
        uploader.set_login(Login("youtube", "token", user_id="1"))
        uploader.address = lambda key: "https://service.invalid/" + key
        with contextlib.ExitStack() as entered:
            certificate, key = support.make_certificate(entered.enter_context(tempfile.TemporaryDirectory()))
            server = entered.enter_context(support.TlsServer(respond, certificate, key))
            path, content = entered.enter_context(support.video_file(5000))
            proxy = "http://127.0.0.1:%d" % entered.enter_context(support.raw_server(tunnel))
            entered.enter_context(support.environment(https_proxy=proxy, SSL_CERT_FILE=certificate))
            entered.enter_context(mock.patch.object(youtube, "CHUNK", 3000))
            uploader.StartUpload(path, "T", "", "", "", "")
            end = host.wait_for_end()
            self.assertEqual(end.code, hostcallback.ERROR)
            self.assertIn("the proxy refused the connection with status 502", end.text)
            self.assertEqual(len(refused), support.QUICK.attempts)
            busy.clear()
            uploader.StartUpload(path, "T", "", "", "", "")
            self.assertEqual(host.wait_for_end(2).text, "https://www.youtube.com/watch?v=v")
        self.assertEqual((contents, ranges[1:]), ({"/session0": content}, ["bytes */5000", "bytes 3000-4999/5000"]))

    def test_the_environment_chooses_the_proxy(self):
        http, https = Origin("http", "h.example", 80), Origin("https", "h.example", 443)
        with support.environment():
            self.assertIsNone(proxy_for(http))
        with support.environment(all_proxy="p.example:3128"):
            self.assertEqual((proxy_for(https).hostname, proxy_for(https).port), ("p.example", 3128))
        with support.environment(http_proxy="http://p:1"):
            self.assertIsNone(proxy_for(https))
        with support.environment(http_proxy="http://p:1", no_proxy="other,.example"):
            self.assertIsNone(proxy_for(http))
        for address, told in (("http://p:x", "is no URL"), ("http://", "names no host")):
            with support.environment(http_proxy=address), self.assertRaisesRegex(
                UploadError, "^the proxy of the environment " + told
            ):
                proxy_for(http)

    def test_a_proxy_of_another_kind_is_one_clear_line(self):
        for address in ("socks5://user:pass-word@p:1", "socks5h://p:1", "socks4://p:1", "https://p:1", "SOCKS://p"):
            kind = address.split(":")[0].lower()
            told = (
                "the proxy of the environment is of the kind %s; uploads by scripts take "
                "http://[USER:PASSWORD@]HOST:PORT alone (in https_proxy), or go straight to hosts that no_proxy names"
            ) % kind
            host = Host()
            uploader = host.attach(Uploader())
            uploader.set_login(Login("vimeo", "token"))
            with self.subTest(address), support.environment(all_proxy=address), support.video_file(10) as (path, _):
                uploader.StartUpload(path, "", "", "", "", "")
                end = host.wait_for_end()
                self.assertEqual((end.code, end.text), (hostcallback.ERROR, told))
                self.assertEqual(uploader.GetVideoCategories(), "")
                self.assertEqual(uploader.GetLastError(), told)


if __name__ == "__main__":
    unittest.main()
