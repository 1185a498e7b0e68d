"""Options that are kept for later calls."""

import json
import stat
import subprocess
import unittest

from harness import SECRET, HostTest


class Config(HostTest):
    def setUp(self):
        super().setUp()
        self.files = self.own_options()

    def keep(self, *arguments):
        result = self.run_program(*arguments)
        self.assertEqual((result.code, result.err), (0, ""), result)

    def test_kept_options_serve_a_login(self):
        servers = self.start_servers()
        self.keep("config", "set", "cloud-config", servers.config)
        self.keep("config", "set", "app-secret", SECRET)
        self.assertEqual(stat.S_IMODE((self.files / "config").stat().st_mode), 0o600)
        self.assertEqual(self.run_program("login", "tiktok").code, 0)
        self.assertEqual(self.run_program("verify", "tiktok").code, 0)
        self.keep("config", "unset", "cloud-config")
        result = self.run_program("verify", "tiktok")
        self.assertEqual(result.code, 2, result)
        self.assert_one_line(result.err, "no servers are configured")

    def test_order_of_precedence(self):
        def value():
            event = self.run_program("--json", "--profile", "work", *given, "config", "show", "app-id").named("setting")
            return event[0]["value"], event[0]["source"]

        given = []
        self.assertEqual(value(), ("", "default"))
        self.keep("config", "set", "app-id", "of-all")
        self.assertEqual(value(), ("of-all", "general"))
        self.keep("--profile", "work", "config", "set", "app-id", "of-work")
        self.assertEqual(value(), ("of-work", "profile"))
        self.env["MEDIATRANSFER_APP_ID"] = "of-environment"
        self.assertEqual(value(), ("of-environment", "environment"))
        given = ["--app-id", "given"]
        self.assertEqual(value(), ("given", "command_line"))

    def test_list_says_where_each_value_comes_from(self):
        self.keep("--profile", "work", "config", "set", "python-home", "home")
        self.env["MEDIATRANSFER_QUIET"] = "1"
        result = self.run_program("--profile", "work", "--app-id", "mine", "config", "list", env={"PWD": "/"})
        self.assertEqual(result.code, 0, result)
        rows = [line.split() for line in result.out.splitlines()]
        self.assertEqual(rows[0], ["KEY", "VALUE", "FROM"])
        self.assertEqual(len(rows), 15)
        self.assertIn(["app-id", "mine", "--app-id"], rows)
        self.assertIn(["quiet", "1", "MEDIATRANSFER_QUIET"], rows)
        self.assertIn(["proxy", "-", "default"], rows)
        home = next(row for row in rows if row[0] == "python-home")
        self.assertTrue(home[1].startswith("/") and home[1].endswith("/home"), home)
        self.assertEqual(home[2], str(self.files / "profiles" / "work"))
        self.assertEqual(self.run_program("--app-id", "mine", "config", "show", "app-id").out, "mine\n")

    def test_secrets_are_not_shown(self):
        given = subprocess.run(
            self.command("config", "set", "app-secret", "-"),
            input=b"hush\n",
            env=self.env,
            capture_output=True,
            check=True,
        )
        self.assertNotIn(b"hush", given.stdout + given.stderr)
        self.keep("config", "set", "proxy", "http://visitor:pw@host:1")
        self.assertIn("app-secret = hush\n", (self.files / "config").read_text())
        for options in ((), ("--json",)):
            shown = self.run_program(*options, "config", "list")
            self.assertEqual(shown.code, 0, shown)
            self.assertNotIn("hush", shown.out)
            self.assertNotIn("pw@", shown.out)
            self.assertIn("http://visitor:***@host:1", shown.out)

    def test_unknown_words_are_refused(self):
        for arguments, part in (
            (("set", "proxi", "x"), "did you mean proxy?"),
            (("unset", "proxi"), "did you mean proxy?"),
            (("show", "proxi"), "did you mean proxy?"),
            (("sett", "json", "1"), "did you mean set?"),
            (("set", "json"), "needs a VALUE"),
            (("set", "json", "perhaps"), "true or false"),
            (("set", "consent", "never"), "auto or ask"),
            (("set", "proxy", "host"), "no scheme"),
            (("set", "app-id", " x"), "begins or ends with a blank"),
            (("set", "app-id", "x\t"), "begins or ends with a blank"),
            (("list", "json", "1"), "too many"),
        ):
            result = self.run_program("config", *arguments)
            self.assertEqual((result.code, result.out), (2, ""), result)
            self.assert_one_line(result.err, part)
        self.assertFalse(self.files.exists())

    def test_a_file_that_makes_no_sense_is_told_and_mended(self):
        self.keep("config", "set", "json", "true")
        with (self.files / "config").open("a") as file:
            file.write("sandbxo = hush\n")
        result = self.run_program("status")
        self.assert_ends(result, 2)
        self.assertIn("did you mean sandbox?", result.err)
        self.assertIn("line 2", result.err)
        self.assertNotIn("hush", result.out + result.err)
        self.assertEqual(self.run_program("config", "list").code, 2)
        self.keep("config", "unset", "sandbxo")
        self.assertEqual(self.run_program("status").code, 0)

    def test_flags_can_be_taken_back(self):
        self.keep("config", "set", "json", "true")
        self.assertEqual(json.loads(self.run_program("nonsense").out.splitlines()[-1])["exit"], 2)
        self.assertNotIn("{", self.run_program("--json=false", "status").out)
        self.env["MEDIATRANSFER_JSON"] = "0"
        self.assertNotIn("{", self.run_program("status").out)

    def test_a_kept_profile_is_the_usual_one(self):
        self.keep("config", "set", "profile", "work")
        self.keep("config", "set", "sandbox", "true")
        self.assertEqual(self.run_program("login", "tiktok").code, 0)
        self.assertIn("work", self.run_program("status").out)
        self.assertEqual(self.run_program("--profile", "default", "whoami", "tiktok").code, 1)
        self.assertFalse((self.files / "profiles").exists())

    def test_a_failed_write_leaves_what_was_kept(self):
        self.keep("config", "set", "app-id", "mine")
        (self.files / "profiles").write_text("no folder")
        result = self.run_program("--profile", "work", "config", "set", "app-id", "other")
        self.assertEqual(result.code, 1, result)
        self.assert_one_line(result.err, "cannot be")
        self.assertEqual((self.files / "config").read_text(), "app-id = mine\n")


if __name__ == "__main__":
    unittest.main()
