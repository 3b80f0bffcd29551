#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "relay/relay_config.h"

namespace zc::relay {
namespace {

TEST(RelayConfig, FileLinesAreReadAndEachBadOneIsNamedByItsLine) {
    RelayConfig config;
    const std::vector<std::string> errors = ReadConfigText(
        "# comment\n"
        "  port = 9100  \r\n"
        "\n"
        "bind=127.0.0.2\n"
        "echo = no\n"
        "max-per-address = 0\n"   // 6: out of range
        "greeting-timeout = 5\n"
        "listen 9000\n"           // 8: no '='
        "prot = 1\n"              // 9: a typo
        "mqtt = ftp://broker\n"   // 10: not a broker URL
        "; last\n"
        "quiet-timeout = 30",     // no final newline
        config);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "line 6: bad max-per-address '0': expected a number from 1 to 1000000",
                          "line 8: expected 'key = value', found 'listen 9000'",
                          "line 9: unknown option 'prot'",
                          "line 10: bad mqtt URL: expected mqtt://HOST[:PORT] or mqtts://HOST[:PORT]",
                      }));
    EXPECT_EQ(config.port, 9100);
    EXPECT_EQ(config.bindAddress, "127.0.0.2");
    EXPECT_FALSE(config.echo);
    EXPECT_EQ(config.maxPerAddress, 16u);  // the refused value left the default
    EXPECT_EQ(config.greetingTimeout, std::chrono::seconds(5));
    EXPECT_EQ(config.quietTimeout, std::chrono::seconds(30));
    EXPECT_EQ(DescribeConfig(config),
              "port = 9100\nbind = 127.0.0.2\necho = no\nmax-clients = 10000\nmax-per-address = 16\n"
              "greeting-timeout = 5\nquiet-timeout = 30\nnat = no\nmulticast = no\n");
}

TEST(RelayConfig, CommandLineOverridesTheFileAndEveryErrorIsReported) {
    const std::string path = ::testing::TempDir() + "relay_config_test.conf";
    std::ofstream(path) << "port = 9100\necho = yes\nmax-clients = 50\n";
    const char* argv[] = {"zeltorelay", "--config", path.c_str(), "--check", "--port=9200", "--max-clients", "60"};
    CommandLine commandLine = ParseCommandLine(7, argv);
    EXPECT_TRUE(commandLine.check);
    RelayConfig config;
    EXPECT_TRUE(LoadConfig(commandLine, config).empty());
    EXPECT_EQ(config.port, 9200);
    EXPECT_EQ(config.maxClients, 60u);
    EXPECT_TRUE(config.echo);  // from the file, not named on the command line

    // A named file must exist; bad options are all listed, not only the first.
    const char* bad[] = {"zeltorelay", "--config", "/nonexistent/relay.conf", "--echo=maybe", "--bind", "host"};
    config = RelayConfig{};
    const std::vector<std::string> errors = LoadConfig(ParseCommandLine(6, bad), config);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("cannot read configuration file /nonexistent/relay.conf", 0), 0u);
    EXPECT_EQ(errors[1], "option --echo takes no value");
    EXPECT_EQ(errors[2], "bad bind address 'host': expected an IPv4 address");
    std::remove(path.c_str());
}

TEST(RelayConfig, SitesAndPeersAreCheckedTogetherAndNoPasswordIsShown) {
    const std::string path = ::testing::TempDir() + "relay_sites_test.conf", secret = path + ".secret";
    std::ofstream(secret) << "s3cret\nignored\n";
    std::ofstream(path) << "mqtt = mqtts://relay:hun@ter2@broker.example\nsite = hq\nroom = floor-2\n"
                           "multicast = yes\npeers = 10.1.0.253, 10.1.0.252\nmqtt-password-file = " << secret << "\n";
    const char* argv[] = {"zeltorelay", "--config", path.c_str(), "--peer", "10.1.0.251", "--peer", "10.1.0.253"};
    RelayConfig config;
    EXPECT_EQ(LoadConfig(ParseCommandLine(7, argv), config), std::vector<std::string>{});
    EXPECT_EQ(config.broker.host, "broker.example");
    EXPECT_EQ(config.broker.port, 8883);
    EXPECT_EQ(config.broker.password, "s3cret");  // the file's first line wins over the URL's
    EXPECT_EQ(config.peers.size(), 3u);
    const std::string shown = DescribeConfig(config);
    EXPECT_NE(shown.find("peers = 10.1.0.253, 10.1.0.252, 10.1.0.251\nmqtt = mqtts://broker.example:8883\nsite = hq\n"
                         "room = floor-2\nmqtt-user = relay\nmqtt-password-file = " + secret + "\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("hun@ter2"), std::string::npos);

    BrokerConfig broker;
    EXPECT_EQ(ParseBrokerUrl("mqtt://[::1]:1990/", broker), "");
    EXPECT_EQ(broker.Url(), "mqtt://[::1]:1990");
    const char* bad[] = {"zeltorelay", "--config", "/dev/null", "--mqtt", "mqtt://u:secret@h:0", "--site", "a/b",
                         "--peer", "10.1.0.300", "--mqtt-ca", "/ca.pem"};
    config = RelayConfig{};
    EXPECT_EQ(LoadConfig(ParseCommandLine(11, bad), config),
              (std::vector<std::string>{"bad mqtt URL: bad port '0'",
                                        "bad site 'a/b': expected 1 to 64 letters, digits, '.', '_' or '-'",
                                        "bad peer '10.1.0.300': expected an IPv4 address",
                                        "site, mqtt-user, mqtt-password-file and mqtt-ca need mqtt (--mqtt URL)"}));
    const char* alone[] = {"zeltorelay", "--config", "/dev/null", "--mqtt", "mqtt://h", "--peer", "10.0.0.1"};
    config = RelayConfig{};
    EXPECT_EQ(LoadConfig(ParseCommandLine(7, alone), config),
              (std::vector<std::string>{"mqtt needs a site name (--site NAME)",
                                        "peers are gateways of the same segment: they need multicast (--multicast [IFACE])"}));
    std::remove(path.c_str());
    std::remove(secret.c_str());
}

}  // namespace
}  // namespace zc::relay
