// What is built wrong in one way gets exactly the code of that way: certificates and archives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crypto/certificate/certificate_summary.h"
#include "crypto/store/authorities.h"
#include "crypto/store/certificate_store.h"
#include "tests/builders/certificate_builder.h"
#include "tests/builders/temporary_directory.h"
#include "tests/builders/zip_builder.h"
#include "tools/wz/reports/acceptance.h"
#include "tools/wz/reports/archive_cause.h"
#include "tools/wz/reports/certificate_cause.h"
#include "tools/wz/words/codes.h"

namespace wzapp_test {
namespace {

using testing::HasSubstr;
using wz::Code;
using wz::Layer;

// Gives a code.
using Fixture = std::function<std::string()>;

std::string codeOfCertificate(const Octets& octets) {
  const auto cause = wz::whyNotRead(octets);
  return cause ? cause->code : "";
}

Fixture certificate(const CertificateBuilder& builder) {
  return [builder] { return codeOfCertificate(builder.encoding()); };
}

Fixture octets(std::string text) {
  return [text] { return codeOfCertificate(fromText(text)); };
}

// A certificate of an authority that signs by ecdsa-with-SHA256.
std::string codeOfUnverifiable() {
  const Octets authority = CertificateBuilder()
                               .withoutExtensions()
                               .authorityKeyId(Octets(20, 1))
                               .subjectKeyId(Octets(20, 2))
                               .encoding();
  const Octets issued = CertificateBuilder()
                            .withoutExtensions()
                            .authorityKeyId(Octets(20, 2))
                            .subjectKeyId(Octets(20, 3))
                            .algorithm("1.2.840.10045.4.3.2")
                            .encoding();
  const std::vector<wzapp::Authority> table{{wzapp::kApplicationCertificate, authority}};
  wz::CertificateFacts facts;
  std::string refusal;
  if (!wz::readFacts(issued, "20260101000000", facts, refusal)) return refusal;
  const auto cause = wz::whyNotAccepted(issued, wz::judge(issued, facts, table), facts, table);
  return cause ? cause->code : "";
}

Fixture number(Layer layer, std::function<int()> call) {
  return [layer, call] {
    const Code* const code = wz::findCode(layer, call());
    return std::string(code == nullptr ? "" : code->id);
  };
}

CertificateBuilder withExtension(const char* oid, const DerBuilder& value) {
  return CertificateBuilder().extension(oid, value);
}

// Without a serial number the version is the last element of what was signed.
Octets withoutSerial() {
  const DerBuilder version = DerBuilder().tagged(0, DerBuilder().integer(2));
  return DerBuilder().sequence(DerBuilder().sequence(version)).octets();
}

const std::map<std::string, Fixture>& certificateFixtures() {
  static const std::map<std::string, Fixture> fixtures = {
      {"WZ-0201", octets("")},
      {"WZ-0210", certificate(CertificateBuilder().version({}))},
      {"WZ-0211", certificate(CertificateBuilder().publicKeyInfo({}))},
      {"WZ-0212", certificate(CertificateBuilder().withoutExtensions())},
      {"WZ-0213",
       certificate(CertificateBuilder().extension("1.2.3.4", DerBuilder().null(), true))},
      {"WZ-0214", certificate(withExtension("2.16.840.1.200000.1.1.4", DerBuilder().null()))},
      {"WZ-0215", certificate(CertificateBuilder().withoutExtensions().extension(
                      "2.5.29.35", DerBuilder().sequence({})))},
      {"WZ-0216", certificate(withExtension("2.16.840.1.200000.1.1.1", DerBuilder().null()))},
      {"WZ-0217", certificate(withExtension("2.5.29.19", DerBuilder().null()))},
      {"WZ-0218", certificate(CertificateBuilder().subjectKeyId(Octets(8)))},
      {"WZ-0219", certificate(CertificateBuilder().extensions({}))},
      {"WZ-0220",
       certificate(withExtension("1.2.3456789.123456789.123456789.1", DerBuilder().null()))},
      {"WZ-0221", certificate(withExtension("2.16.840.1.200000.1.1.2", DerBuilder().null()))},
      {"WZ-0222", certificate(withExtension("1.2.3", {}))},
      {"WZ-0223", certificate(withExtension("2.5.29.15", DerBuilder().null()))},
      {"WZ-0224", certificate(CertificateBuilder().signature({}))},
      {"WZ-0225", octets("no certificate")},
      {"WZ-0226", [] { return codeOfCertificate(withoutSerial()); }},
      {"WZ-0227", certificate(CertificateBuilder().validity(DerBuilder().sequence({})))},
      {"WZ-0230", number(Layer::kSummary,
                         [] {
                           wzapp::CertificateSummary summary;
                           return wzapp::summariseCertificate({}, summary);
                         })},
      {"WZ-0231", certificate(CertificateBuilder()
                                  .withoutExtensions()
                                  .authorityKeyId(Octets(20, 1))
                                  .subjectKeyId(Octets(32, 2)))},
      {"WZ-0232", certificate(CertificateBuilder().validity("1601010000Z", "260101000000Z"))},
      {"WZ-0240", codeOfUnverifiable},
      {"WZ-0241", octets("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n")},
      {"WZ-0242", octets("-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n")},
  };
  return fixtures;
}

Fixture archive(std::string content) {
  return [content] {
    const TemporaryDirectory folder;
    return wz::whyNoArchive(folder.write("a.zip", content)).code;
  };
}

std::string damagedDirectory() {
  std::string content = ZipBuilder().stored("a", "b").stored("c", "d").build();
  content[content.rfind("PK\1\2")] = 'X';
  return content;
}

const std::map<std::string, Fixture>& archiveFixtures() {
  static const std::map<std::string, Fixture> fixtures = {
      {"WZ-0110", archive("\x1F\x8B no archive")},
      {"WZ-0111", archive(ZipBuilder().stored("a", std::string(200, 'x')).build().substr(0, 150))},
      {"WZ-0112", archive(ZipBuilder().build())},
      {"WZ-0113", archive(ZipBuilder().stored(std::string(256, 'n'), "x").build())},
      {"WZ-0114", archive(damagedDirectory())},
      {"WZ-0115", [] { return wz::whyNoArchive("/nowhere/a.zip").code; }},
  };
  return fixtures;
}

void expectEach(const std::map<std::string, Fixture>& fixtures) {
  for (const auto& [id, fixture] : fixtures) EXPECT_EQ(fixture(), id);
}

TEST(CauseTest, ABrokenCertificateGetsItsCode) { expectEach(certificateFixtures()); }
TEST(CauseTest, ABrokenArchiveGetsItsCode) { expectEach(archiveFixtures()); }

TEST(CauseTest, EveryNumberOfCertificatesHasAFixture) {
  for (const Code* const code : wz::allCodes()) {
    const bool isOfCertificates = code->layer == Layer::kCertificate ||
                                  code->layer == Layer::kSummary ||
                                  code->layer == Layer::kCertificateCheck;
    EXPECT_TRUE(!isOfCertificates || certificateFixtures().contains(code->id)) << code->id;
  }
}

TEST(CauseTest, APrivateKeyInDerIsRecognised) {
  const Octets pkcs8 = DerBuilder()
                           .sequence(DerBuilder()
                                         .integer(0)
                                         .sequence(DerBuilder().oid("1.2.840.113549.1.1.1").null())
                                         .octetString(Octets(9)))
                           .octets();
  const Octets pkcs1 =
      DerBuilder().sequence(DerBuilder().integer(0).integer(77).integer(3)).octets();

  EXPECT_EQ(codeOfCertificate(pkcs8), "WZ-0242");
  EXPECT_EQ(codeOfCertificate(pkcs1), "WZ-0242");
  EXPECT_FALSE(wz::isPrivateKey("-----BEGIN CERTIFICATE-----\n"));
}

TEST(CauseTest, TheDerCauseOfABrokenCertificateIsNamed) {
  Octets der = CertificateBuilder().encoding();
  der.resize(der.size() / 2);

  const auto cause = wz::whyNotRead(der);

  ASSERT_TRUE(cause);
  EXPECT_THAT(cause->evidence, HasSubstr("WZ-0402"));
}

}  // namespace
}  // namespace wzapp_test
