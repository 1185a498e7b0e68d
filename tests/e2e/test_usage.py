"""Wrong use, help, and what this build does not serve: one clear line and the right exit code."""

import pathlib
import unittest

from harness import HostTest


class Usage(HostTest):
    def refuse(self, code, *arguments, parts=(), env=None):
        plain = self.run_program(*arguments, env=env)
        self.assertEqual(plain.code, code, plain)
        self.assertEqual(plain.out, "", plain)
        self.assert_one_line(plain.err, *parts)
        lines = self.run_program("--json", *arguments, env=env)
        self.assert_ends(lines, code)
        self.assertEqual([event["event"] for event in lines.events], ["error", "done"], lines)
        self.assertTrue(lines.events[0]["text"], lines)

    def test_help_lists_the_commands_and_is_no_error(self):
        result = self.run_program("--help")
        self.assertEqual(result.code, 0, result)
        for command in (
            "login",
            "verify",
            "whoami",
            "logout",
            "upload",
            "albums",
            "media",
            "download",
            "status",
            "sandbox",
        ):
            self.assertIn(command, result.out)

    def test_version(self):
        result = self.run_program("--version")
        self.assertEqual((result.code, result.err), (0, ""), result)
        self.assertRegex(result.out, r"^mediatransfer [0-9]+\.[0-9]+\.[0-9]+\n$")

    def test_help_of_a_command_names_its_options(self):
        result = self.run_program("upload", "--help")
        self.assertEqual(result.code, 0, result)
        for option in (
            "--title",
            "--description",
            "--tags",
            "--category",
            "--privacy",
            "--thumbnail",
            "--user",
            "--script",
            "--patience",
        ):
            self.assertIn(option, result.out)

    def test_help_of_a_command_explains_each_of_its_options(self):
        for command in ("login", "verify", "upload", "albums", "media", "download", "sandbox"):
            lines = self.run_program(command, "--help").out.splitlines()
            for line, behind in zip(lines, [*lines[1:], ""]):
                if line.startswith("  -"):
                    explained = len(line.rstrip()) > 30 or behind.startswith(" " * 30)
                    self.assertTrue(explained, command + ": " + line)

    def test_words_that_are_nearly_right_are_named(self):
        self.refuse(2, "uplaod", "youtube", parts=("unknown command 'uplaod' (did you mean upload?)",))
        self.refuse(2, "login", "youtub", parts=("unknown platform 'youtub' (did you mean youtube?)",))
        self.refuse(2, "media", "flikr", parts=("unknown service 'flikr' (did you mean flickr?)",))
        self.refuse(2, "upload", "--titel", "x", "youtube", "y", parts=("--titel (did you mean --title?)",))
        self.refuse(2, "--sandbx", "status", parts=("--sandbx (did you mean --sandbox?)",))
        # What is like nothing is told alone.
        self.assertNotIn("did you mean", self.run_program("betamax", "youtube").err)

    def test_unknown_privacy_is_refused_before_anything_is_sent(self):
        video = self.video()
        for platform, word, meant in (
            ("youtube", "unlistet", "(did you mean unlisted?); give private, unlisted or public"),
            ("vimeo", "freinds", "(did you mean friends?)"),
            ("twitch", "unlisted", "; give private or public"),
        ):
            self.refuse(2, "--sandbox", "upload", platform, video, "--privacy", word, parts=(platform, word, meant))

    def test_help_as_a_command(self):
        self.assertEqual(self.run_program("help").out, self.run_program("--help").out)
        self.assertEqual(self.run_program("help", "login").out, self.run_program("login", "--help").out)

    def test_platforms_in_any_case(self):
        self.refuse(1, "--sandbox", "whoami", "YouTube", parts=("mediatransfer --sandbox login youtube",))
        self.assertEqual(self.run_program("--sandbox", "albums", "Facebook").code, 0)

    def test_no_command(self):
        self.refuse(2, parts=("no command", "mediatransfer --help"))

    def test_unknown_command(self):
        self.refuse(2, "dance", parts=("unknown command 'dance'", "mediatransfer --help"))

    def test_unknown_option(self):
        self.refuse(2, "--loud", parts=("unknown option --loud", "mediatransfer --help"))
        self.refuse(2, "whoami", "youtube", "--loud", parts=("unknown option --loud", "mediatransfer whoami --help"))
        self.refuse(2, "--sandbox", "upload", "youtube", "-x.mp4", parts=("unknown option -x;",))

    def test_an_option_without_its_value(self):
        self.refuse(2, "whoami", "youtube", "--user", parts=("--user needs a value", "mediatransfer whoami --help"))
        self.refuse(2, "login", "youtube", "--timeout", parts=("--timeout needs a value",))

    def test_an_argument_too_many(self):
        self.refuse(2, "whoami", "youtube", "tiktok", parts=("too many behind whoami",))

    def test_a_misspelt_option_does_not_show_its_secret(self):
        for arguments in (
            ("--tokn", "hunter2", "albums", "facebook"),
            ("albums", "facebook", "--tokn=hunter2"),
            ("albums", "facebook", "-thunter2"),
            ("albums", "facebook", "hunter2"),
        ):
            for form in ((), ("--json",)):
                result = self.run_program(*form, *arguments)
                self.assertEqual(result.code, 2, result)
                self.assertNotIn("hunter2", result.out + result.err)

    def test_an_empty_platform_is_an_unknown_one(self):
        for command in ("login", "verify", "whoami", "logout"):
            self.refuse(2, "--sandbox", command, "", parts=("unknown platform ''", "youtube"))
        self.refuse(2, "--sandbox", "upload", "", self.video(), parts=("unknown platform ''",))

    def test_unknown_platform_names_the_known_ones(self):
        self.refuse(2, "login", "betamax", parts=("betamax", "youtube", "tiktok", "douyin"))

    def test_upload_without_a_file(self):
        self.refuse(2, "--sandbox", "upload", "youtube", parts=("FILE",))

    def test_no_servers_says_how_to_give_them(self):
        for command in (("login", "youtube"), ("verify", "youtube"), ("upload", "youtube", str(self.video()))):
            self.refuse(2, *command, parts=("--cloud-config", "--sandbox"))

    def test_sandbox_and_cloud_config_exclude_each_other(self):
        self.refuse(2, "--sandbox", "--cloud-config", "x.json", "whoami", "youtube")

    def test_consent_needs_the_sandbox(self):
        self.refuse(2, "--consent", "ask", "login", "youtube", parts=("--sandbox",))

    def test_unknown_consent(self):
        self.refuse(2, "--sandbox", "--consent", "maybe", "login", "youtube", parts=("maybe",))

    def test_bad_proxy_does_not_show_its_password(self):
        result = self.run_program("--sandbox", "--proxy", "ftp://u:hunter2@host:1", "login", "youtube")
        self.assertEqual(result.code, 2, result)
        self.assert_one_line(result.err, "--proxy", "socks5://")
        self.assertNotIn("hunter2", result.out + result.err)

    def test_script_and_manager_only_where_there_is_one(self):
        self.refuse(2, "--sandbox", "login", "tiktok", "--script", parts=("tiktok", "--script"))
        self.refuse(2, "--sandbox", "login", "flickr", "--manager", parts=("flickr", "--manager"))
        self.refuse(2, "--sandbox", "login", "youtube", "--script", "--manager")

    def test_a_redirect_address_is_for_scripts_alone(self):
        self.refuse(
            2, "--sandbox", "login", "youtube", "--redirect-url", "http://x", parts=("--redirect-url", "youtube")
        )

    def test_a_python_home_that_cannot_be_handed_on(self):
        home = self.folder / "it's"
        self.refuse(1, "--sandbox", "--python-home", home, "login", "vimeo", parts=("it's", "holds a '"))

    def test_a_thumbnail_that_is_no_file(self):
        self.refuse(1, "--sandbox", "upload", "youtube", self.video(), "--thumbnail", self.folder, parts=("picture",))

    def test_numbers_out_of_range(self):
        self.refuse(2, "--sandbox", "login", "youtube", "--timeout", "0")
        self.refuse(2, "--sandbox", "upload", "youtube", "x.mp4", "--patience", "none")
        self.refuse(2, "sandbox", "--port", "70000")

    def test_a_text_that_its_field_cannot_hold(self):
        self.refuse(2, "--sandbox", "upload", "youtube", self.video(), "--tags", "x" * 1024, parts=("--tags", "511"))

    def test_scripted_platforms_need_a_python_home(self):
        video = self.video()
        for platform in ("facebook", "vimeo", "flickr", "instagram", "twitch"):
            self.refuse(1, "--sandbox", "login", platform, parts=(platform, "tools/make_python_home", "--python-home"))
            self.refuse(1, "--sandbox", "upload", platform, video, parts=("mediatransfer --sandbox login " + platform,))
        self.refuse(1, "--sandbox", "login", "youtube", "--script", parts=("MEDIATRANSFER_PYTHON_HOME",))
        self.refuse(1, "--sandbox", "--python-home", self.folder, "login", "vimeo", parts=("authupload.py",))
        sources = pathlib.Path(__file__).resolve().parents[2] / "python_home"
        self.refuse(1, "--sandbox", "--python-home", sources, "login", "vimeo", parts=("python38.zip",))
        self.refuse(1, "--sandbox", "whoami", "facebook", parts=("mediatransfer --sandbox login facebook",))

    def test_a_secret_file_that_is_missing(self):
        self.refuse(1, "--app-secret", "@" + str(self.folder / "none"), "whoami", "youtube", parts=("--app-secret",))

    def test_a_log_file_that_cannot_be_written(self):
        blocked = self.folder / "file"
        blocked.write_text("no folder")
        self.refuse(1, "--log", blocked / "log.txt", "--sandbox", "whoami", "youtube", parts=("log.txt",))

    def test_a_cache_folder_that_cannot_be_made(self):
        blocked = self.folder / "file"
        blocked.write_text("no folder")
        self.refuse(1, "--cache-dir", blocked / "cache", "whoami", "youtube", parts=("cache",))


if __name__ == "__main__":
    unittest.main()
