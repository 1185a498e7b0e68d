"""The program's look at all that it needs."""

import email.utils
import http.server
import json
import pathlib
import shutil
import socket
import threading
import time
import unittest

import scripted
from harness import HostTest, free_port, login_folders


def setUpModule():
    scripted.make_home()


class Doctor(HostTest):
    def checks(self, *options, code=0):
        """The checks by name; of several with one name, the worst."""
        result = self.run_program("--json", *options, "doctor")
        self.assert_ends(result, code)
        order = ["ok", "warning", "fault"]
        checks = {}
        for check in result.named("check"):
            former = checks.get(check["check"])
            if former is None or order.index(former["state"]) < order.index(check["state"]):
                checks[check["check"]] = check
            self.assertEqual("remedy" in check, check["state"] != "ok", check)
        counts = result.named("checks")[0]
        states = [check["state"] for check in result.named("check")]
        self.assertEqual((counts["faults"], counts["warnings"]), (states.count("fault"), states.count("warning")))
        return checks

    def config(self, url):
        path = self.folder / "servers.json"
        path.write_text(json.dumps({"urlLFServerUserSupportToken": url + "/token", "urlOther": url + "/other"}))
        return path

    def key_file(self):
        return login_folders(self.folder, None)[1] / "cipher.key"

    def test_all_is_well_with_the_sandbox(self):
        self.signed_in()
        checks = self.checks("--sandbox", "--python-home", scripted.HOME)
        self.assertEqual({check["state"] for check in checks.values()}, {"ok"}, checks)
        self.assertEqual(
            list(checks),
            [
                *("configuration", "address", "clock", "certificates", "cache folder", "key", "logins"),
                *("python home", "interpreter"),
            ],
        )
        self.assertIn("1 is kept", checks["logins"]["text"])

    def test_for_people_it_is_a_line_each(self):
        result = self.run_program("--sandbox", "doctor")
        self.assertEqual((result.code, result.err), (0, ""), result)
        *lines, last = result.out.splitlines()
        for line in lines:
            self.assertRegex(line, r"^(ok       |warning  )[a-z ]+: ")
        self.assertEqual(last, "0 faults, 1 warning")
        quiet = self.run_program("--sandbox", "-q", "doctor").out.splitlines()
        self.assertEqual([line.split()[0] for line in quiet], ["warning"])

    def test_it_leaves_nothing_behind(self):
        self.assertEqual(self.run_program("doctor").code, 0)
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_running_servers(self):
        servers = self.start_servers()
        address = self.checks("--cloud-config", servers.config)["address"]
        self.assertEqual(address["state"], "ok")
        self.assertIn(servers.url + " (the account server and ", address["text"])

    def test_dead_server(self):
        url = f"http://127.0.0.1:{free_port()}"
        address = self.checks("--cloud-config", self.config(url), code=1)["address"]
        self.assertEqual(address["state"], "fault")
        self.assertIn(url + " (the account server and 1 other) cannot be reached", address["text"])
        self.assertIn("--cloud-config", address["remedy"])

    def test_dead_proxy(self):
        servers = self.start_servers()
        proxy = f"http://visitor:hush-hush@127.0.0.1:{free_port()}"
        result = self.run_program("--proxy", proxy, "--cloud-config", servers.config, "doctor")
        self.assertEqual(result.code, 1, result)
        self.assertIn("the proxy", result.out)
        self.assertNotIn("hush-hush", result.out + result.err)

    def test_certificate_that_nobody_signed(self):
        servers = self.start_servers("--tls")
        address = self.checks("--cloud-config", servers.config, code=1)["address"]
        self.assertIn("not trusted", address["text"])

    def test_scripts_services_are_asked(self):
        self.env["MEDIATRANSFER_SERVICES"] = str(self.config(f"http://127.0.0.1:{free_port()}"))
        self.assertEqual(self.checks(code=1)["address"]["state"], "fault")

    def clock(self, seconds_behind, code):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # pylint: disable=invalid-name
                self.send_response_only(404)
                self.send_header("Date", email.utils.formatdate(time.time() - seconds_behind, usegmt=True))
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *arguments):  # pylint: disable=arguments-differ
                pass

        server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        thread = threading.Thread(target=server.serve_forever)
        thread.start()
        try:
            return self.checks("--cloud-config", self.config(f"http://127.0.0.1:{server.server_port}"), code=code)
        finally:
            server.shutdown()
            thread.join()
            server.server_close()

    def test_wrong_clock(self):
        self.assertEqual(self.clock(0, 0)["clock"]["state"], "ok")
        late = self.clock(7200, 1)
        self.assertEqual((late["address"]["state"], late["clock"]["state"]), ("ok", "fault"))
        self.assertRegex(late["clock"]["text"], r"^(71|72)\d\d s ahead of")

    def test_cache_folder_that_cannot_be_made(self):
        (self.folder / "file").write_text("")
        check = self.checks("--cache-dir", self.folder / "file" / "cache", code=1)["cache folder"]
        self.assertEqual(check["state"], "fault")
        self.assertIn("is no folder", check["text"])
        self.assertIn("--cache-dir", check["remedy"])

    @unittest.skipUnless(pathlib.Path("/proc/self").exists(), "only Linux has a folder that takes nobody's files")
    def test_cache_folder_that_takes_no_file(self):
        # Rights do not keep root out; this keeps everybody out.
        check = self.checks("--cache-dir", "/proc/self/fdinfo", code=1)["cache folder"]
        self.assertEqual(check["state"], "fault")
        self.assertIn("cannot be written", check["text"])

    def test_what_others_can_read_is_told(self):
        self.signed_in()
        place = self.folder / "data" / "mediatransfer" / "sandbox"
        (place / "cache").chmod(0o755)
        (place / "cipher.key").chmod(0o644)
        self.run_program("config", "set", "app-id", "mine")
        (self.folder / ".config" / "mediatransfer" / "config").chmod(0o640)
        checks = self.checks("--sandbox")
        for name, path in (("cache folder", "cache"), ("key", "cipher.key"), ("configuration", "config")):
            self.assertEqual(checks[name]["state"], "warning", checks[name])
            self.assertRegex(checks[name]["remedy"], r"chmod [67]00 \S+/" + path)

    def test_lost_key(self):
        self.signed_in()
        path = self.key_file()
        path.unlink()
        key = self.checks("--sandbox", code=1)["key"]
        self.assertEqual(key["state"], "fault")
        self.assertIn("is gone", key["text"])
        self.assertFalse(path.exists())

    def test_damaged_key_is_left_as_it_is(self):
        self.signed_in()
        path = self.key_file()
        path.write_bytes(b"short")
        self.assertEqual(self.checks("--sandbox", code=1)["key"]["state"], "fault")
        self.assertEqual(path.read_bytes(), b"short")

    def test_login_of_another_key(self):
        self.signed_in()
        place = self.folder / "data" / "mediatransfer" / "sandbox"
        (place / "cache" / "twitch_script_login").write_bytes(bytes(64))
        checks = self.checks("--sandbox", code=1)
        self.assertIn("its key is another", checks["login"]["text"])
        self.assertIn("login twitch", checks["login"]["remedy"])

    def test_missing_home(self):
        home = self.checks("--python-home", self.folder / "none", code=1)["python home"]
        self.assertEqual(home["state"], "fault")
        self.assertIn("make_python_home", home["remedy"])
        without = self.checks()["python home"]
        self.assertEqual(without["state"], "warning")

    def test_home_whose_scripts_are_damaged(self):
        home = self.folder / "home"
        shutil.copytree(scripted.HOME, home, symlinks=True)
        (home / "pythondlls" / "authupload.py").write_text("raise SystemError('broken')\n")
        checks = self.checks("--python-home", home, code=1)
        self.assertEqual((checks["python home"]["state"], checks["interpreter"]["state"]), ("ok", "fault"))

    def test_configuration_that_makes_no_sense(self):
        self.run_program("config", "set", "app-secret", "@" + str(self.folder / "none"))
        self.assertEqual(self.checks(code=1)["configuration"]["state"], "fault")
        (self.folder / ".config" / "mediatransfer" / "config").write_text("prxy = x\n")
        check = self.checks(code=1)["configuration"]
        self.assertIn("unknown key 'prxy' (did you mean proxy?)", check["text"])
        servers = self.checks("--cloud-config", self.folder / "none.json", code=1)["servers"]
        self.assertEqual(servers["state"], "fault")

    def test_ctrl_c_ends_it(self):
        with socket.create_server(("127.0.0.1", 0)) as silent:
            config = self.config(f"http://127.0.0.1:{silent.getsockname()[1]}")
            running = self.start_program("--json", "--cloud-config", config, "doctor")
            connection, _ = silent.accept()
            with connection:
                connection.recv(100)
                running.interrupt()
                self.assert_ends(running.end(), 130)


if __name__ == "__main__":
    unittest.main()
