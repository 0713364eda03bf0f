// Directories of development keys, as the build makes them: every certificate is read by the
// library itself and by OpenSSL.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "crypto/certificate/certificate_check.h"
#include "crypto/certificate/certificate_record.h"
#include "crypto/certificate/certificate_summary.h"
#include "crypto/der/oid.h"
#include "crypto/rsa/rsa.h"
#include "tests/builders/handle.h"
#include "tests/tools/key_files.h"
#include "tests/tools/program.h"

namespace wzapp_test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

using X509Pointer = Handle<X509, X509_free>;
using KeyPointer = Handle<EVP_PKEY, EVP_PKEY_free>;
using StorePointer = Handle<X509_STORE, X509_STORE_free>;
using ContextPointer = Handle<X509_STORE_CTX, X509_STORE_CTX_free>;
using BioPointer = Handle<BIO, BIO_free>;

X509Pointer readX509(const std::string& file) {
  const std::string der = contentOf(file);
  const auto* octets = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* const end = octets + der.size();
  X509Pointer certificate(d2i_X509(nullptr, &octets, static_cast<long>(der.size())));
  EXPECT_EQ(octets, end) << file;
  return certificate;
}

KeyPointer readKey(const std::string& file) {
  const std::string pem = contentOf(file);
  const BioPointer text(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return KeyPointer(PEM_read_bio_PrivateKey(text.get(), nullptr, nullptr, nullptr));
}

struct Expected {
  const char* file;    // without its ending
  const char* issuer;  // likewise
  const char* serial;  // as a terminal shows it
  const char* validFrom;
  const char* validTo;
  bool isAuthority;
  std::vector<std::string> permissions;
};

void PrintTo(const Expected& row, std::ostream* out) { *out << row.file; }

constexpr char kRoot1[] = "roots/development-root-1", kRoot2[] = "roots/development-root-2";
constexpr char kLast[] = "21100101000000", kRootLast[] = "21101231000000";

const std::vector<Expected>& expectedCertificates() {
  static const std::vector<Expected> rows{
      {kRoot1, kRoot1, "100001", "20100104000000", kRootLast, true, {}},
      {kRoot2, kRoot2, "100002", "20100104000000", kRootLast, true, {}},
      {"authorities/1", kRoot1, "200001", "20120301000000", kLast, true, {}},
      {"authorities/2", kRoot1, "200002", "20120917000000", kLast, true, {}},
      {"authorities/3", kRoot1, "300003", "20130204000000", kLast, true, {}},
      {"authorities/4", kRoot1, "400004", "20130204000000", kLast, true, {}},
      {"authorities/5", kRoot2, "300005", "20140602000000", kLast, true, {}},
      {"authorities/6", kRoot2, "400006", "20140602000000", kLast, true, {}},
      {"authorities/7", kRoot2, "200007", "20150511000000", kLast, true, {}},
      {"authorities/8", kRoot2, "200008", "20161003000000", kLast, true, {}},
      {"authorities/9", kRoot2, "200009", "20101117000000", "21010908000000", true, {}},
      {"signers/application", "authorities/1", "500001", "20200101000000", kLast, false, {"S14"}},
      {"signers/manifest", "authorities/1", "500002", "20200101000000", kLast, false, {"S11"}},
  };
  return rows;
}

class MadeCertificateTest : public testing::TestWithParam<Expected> {
 protected:
  MadeCertificateTest()
      : path_(madeKeys() + "/" + GetParam().file),
        issuerPath_(madeKeys() + "/" + GetParam().issuer) {}

  const std::string path_, issuerPath_;
};

std::vector<std::string> permissionsOf(const wzapp::CertificateSummary& summary) {
  std::vector<std::string> permissions;
  for (const char* text = summary.permissions; *text != '\0';
       text += permissions.back().size() + 1) {
    permissions.emplace_back(text);
  }
  return permissions;
}

TEST_P(MadeCertificateTest, SaysWhatItShould) {
  const std::string der = contentOf(path_ + ".der");
  wzapp::CertificateRecord record;
  wzapp::CertificateSummary summary;

  ASSERT_EQ(wzapp::parseCertificate(viewOf(der), record), 0);
  ASSERT_EQ(wzapp::summariseCertificate(viewOf(der), summary), 0);

  EXPECT_EQ(std::string(record.serialNumber.rbegin(), record.serialNumber.rend()),
            GetParam().serial);
  EXPECT_STREQ(summary.serial, GetParam().serial);
  EXPECT_STREQ(summary.validFrom, GetParam().validFrom);
  EXPECT_STREQ(summary.validTo, GetParam().validTo);
  EXPECT_EQ(record.modulus.size(), 256U);
  EXPECT_GE(record.modulus[0], 0x80);
  EXPECT_THAT(record.publicExponent, ElementsAre(0x01, 0x00, 0x01));
  wzapp::ShortOid algorithm;
  ASSERT_EQ(wzapp::ShortOid::read(record.signatureAlgorithm, algorithm), 0);
  EXPECT_EQ(algorithm, wzapp::oid("1.2.840.113549.1.1.11"));
  EXPECT_EQ(record.isAuthority, GetParam().isAuthority ? 1 : 0);
  EXPECT_EQ(record.keyUsage[wzapp::kKeyCertSign], GetParam().isAuthority ? 1 : 0);
  EXPECT_EQ(permissionsOf(summary), GetParam().permissions);
  EXPECT_EQ(record.privateExtension1, GetParam().permissions.empty() ? 0 : 1);
}

TEST_P(MadeCertificateTest, IsIssuedAsTheLibrarySeesIt) {
  const std::string der = contentOf(path_ + ".der"), issuerDer = contentOf(issuerPath_ + ".der");
  wzapp::CertificateSummary summary, issuer;

  ASSERT_EQ(wzapp::summariseCertificate(viewOf(der), summary), 0);
  ASSERT_EQ(wzapp::summariseCertificate(viewOf(issuerDer), issuer), 0);

  EXPECT_EQ(wzapp::checkAgainstAuthority(viewOf(der), viewOf(issuerDer)), wzapp::kSignatureValid);
  EXPECT_STREQ(summary.authorityKeyId, issuer.subjectKeyId);
  EXPECT_EQ(std::string(summary.subjectKeyId).size(), 40U);
}

TEST_P(MadeCertificateTest, IsGoodForOpenSsl) {
  const StorePointer store(X509_STORE_new());
  X509Pointer roots[] = {readX509(madeKeys() + "/" + kRoot1 + ".der"),
                         readX509(madeKeys() + "/" + kRoot2 + ".der")};
  for (const X509Pointer& root : roots) X509_STORE_add_cert(store.get(), root.get());
  const X509Pointer issuer = readX509(issuerPath_ + ".der");
  const X509Pointer certificate = readX509(path_ + ".der");
  ASSERT_TRUE(certificate && issuer);
  STACK_OF(X509)* between = sk_X509_new_null();
  sk_X509_push(between, issuer.get());
  const ContextPointer context(X509_STORE_CTX_new());
  X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), between);
  X509_VERIFY_PARAM* const rules = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set_flags(rules, X509_V_FLAG_X509_STRICT | X509_V_FLAG_CHECK_SS_SIGNATURE);
  X509_VERIFY_PARAM_set_time(rules, 1767225600);  // 2026-01-01

  const int verified = X509_verify_cert(context.get());

  EXPECT_EQ(verified, 1) << X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
  sk_X509_free(between);
}

TEST_P(MadeCertificateTest, IsMarkedAsDevelopmentInItsSubject) {
  const X509Pointer certificate = readX509(path_ + ".der");
  ASSERT_TRUE(certificate);

  char* const subject = X509_NAME_oneline(X509_get_subject_name(certificate.get()), nullptr, 0);
  const std::string text = subject;
  OPENSSL_free(subject);

  EXPECT_THAT(text, HasSubstr("/O=Development keys/OU=Not for terminals/CN=Development "));
}

TEST_P(MadeCertificateTest, HasItsPrivateKeyBesideIt) {
  const X509Pointer certificate = readX509(path_ + ".der");
  const KeyPointer key = readKey(path_ + ".key");
  ASSERT_TRUE(certificate && key);

  EXPECT_EQ(X509_check_private_key(certificate.get(), key.get()), 1);
  EXPECT_EQ(contentOf(path_ + ".key").rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0U);
  struct stat status {};
  ASSERT_EQ(stat((path_ + ".key").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777U, 0600U);
}

INSTANTIATE_TEST_SUITE_P(Rows, MadeCertificateTest, testing::ValuesIn(expectedCertificates()),
                         [](const testing::TestParamInfo<Expected>& row) {
                           std::string name = row.param.file;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return c == '/' || c == '-'; }, '_');
                           return name;
                         });

TEST(KeyDirectoryTest, TheTableListsTheAuthoritiesInTheirOrder) {
  EXPECT_EQ(contentOf(madeKeys() + "/authorities.txt"),
            "2 authorities/1.der\n"
            "2 authorities/2.der\n"
            "3 authorities/3.der\n"
            "4 authorities/4.der\n"
            "3 authorities/5.der\n"
            "4 authorities/6.der\n"
            "2 authorities/7.der\n"
            "2 authorities/8.der\n"
            "2 authorities/9.der\n");
}

TEST(KeyDirectoryTest, HoldsNothingElse) {
  std::set<std::string> expected{"authorities.txt"};
  for (const Expected& row : expectedCertificates()) {
    expected.insert(std::string(row.file) + ".der");
    expected.insert(std::string(row.file) + ".key");
  }
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(madeKeys())) {
    if (!entry.is_directory()) found.insert(fs::relative(entry.path(), madeKeys()).string());
  }

  EXPECT_EQ(found, expected);
}

TEST(KeyDirectoryTest, EveryKeyIsAnother) {
  std::set<std::string> identifiers;
  for (const Expected& row : expectedCertificates()) {
    const std::string der = contentOf(madeKeys() + "/" + row.file + ".der");
    wzapp::CertificateSummary summary;
    ASSERT_EQ(wzapp::summariseCertificate(viewOf(der), summary), 0);
    identifiers.insert(summary.subjectKeyId);
  }

  EXPECT_EQ(identifiers.size(), expectedCertificates().size());
}

TEST(KeyDirectoryTest, AnExistingFolderIsLeftAlone) {
  const TemporaryDirectory folder;
  fs::create_directory(folder / "keys");
  folder.write("file", "content");

  for (const char* const name : {"keys", "keys/", "file"}) {
    const ProgramResult result = runProgram(DEVKEYS_PROGRAM, {folder / name});

    EXPECT_EQ(result.code, 3) << name;
    EXPECT_THAT(result.errors, HasSubstr("File exists"));
  }
  EXPECT_THAT(namesIn(folder.path()), ElementsAre("file", "keys"));
  EXPECT_TRUE(fs::is_empty(folder / "keys"));
  EXPECT_EQ(contentOf(folder / "file"), "content");
}

TEST(KeyDirectoryTest, OnceLeavesAFinishedOneAsItIs) {
  const TemporaryDirectory folder;
  fs::create_directory(folder / "keys");
  folder.write("keys/authorities.txt", "made before");

  EXPECT_EQ(runProgram(DEVKEYS_PROGRAM, {"--once", folder / "keys"}).code, 0);

  EXPECT_EQ(contentOf(folder / "keys/authorities.txt"), "made before");
}

TEST(KeyDirectoryTest, OnceDoesNotTakeAnUnfinishedFolder) {
  const TemporaryDirectory folder;
  fs::create_directory(folder / "keys");
  folder.write("keys/file", "content");

  EXPECT_EQ(runProgram(DEVKEYS_PROGRAM, {"--once", folder / "keys"}).code, 3);

  EXPECT_EQ(contentOf(folder / "keys/file"), "content");
}

TEST(KeyDirectoryTest, OnceTakesAnEmptyFolder) {
  const TemporaryDirectory folder;
  fs::create_directory(folder / "keys");

  EXPECT_EQ(runProgram(DEVKEYS_PROGRAM, {"--once", folder / "keys"}).code, 0);

  EXPECT_TRUE(fs::exists(folder / "keys/authorities.txt"));
}

TEST(KeyDirectoryTest, TheFolderAboveMustExist) {
  const TemporaryDirectory folder;

  const ProgramResult result = runProgram(DEVKEYS_PROGRAM, {folder / "none/keys"});

  EXPECT_EQ(result.code, 3);
  EXPECT_EQ(result.errors,
            "devkeys: cannot make " + (folder / "none/keys") + ": No such file or directory\n");
}

// As when the disk is full.
TEST(KeyDirectoryTest, AFailedWriteLeavesNothing) {
  const TemporaryDirectory folder;
  const auto allowSmallFilesOnly = [] {
    const rlimit limit{900, 900};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
  };

  const ProgramResult result = runProgram(DEVKEYS_PROGRAM, {folder / "keys"}, allowSmallFilesOnly);

  EXPECT_EQ(result.code, 3);
  EXPECT_THAT(result.errors, HasSubstr("File too large"));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The signal for a file that grows too large stands for all that end a process.
TEST(KeyDirectoryTest, ASignalWhileItIsWrittenLeavesNothing) {
  const TemporaryDirectory folder;
  const auto allowSmallFilesOnly = [] {
    const rlimit limit{900, 900};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
  };

  const ProgramResult result = runProgram(DEVKEYS_PROGRAM, {folder / "keys"}, allowSmallFilesOnly);

  EXPECT_EQ(result.code, -SIGXFSZ);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(KeyDirectoryTest, ASignalWhileKeysAreMadeLeavesNothing) {
  const TemporaryDirectory folder;
  const auto endWhileKeysAreMade = [] {
    const itimerval timer{{}, {0, 100000}};  // of this process's own work; making keys takes more
    setitimer(ITIMER_VIRTUAL, &timer, nullptr);
  };

  const ProgramResult result = runProgram(DEVKEYS_PROGRAM, {folder / "keys"}, endWhileKeysAreMade);

  EXPECT_EQ(result.code, -SIGVTALRM);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(KeyDirectoryTest, WrongCommandLinesAreExplained) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"--once"}, {"--twice", "keys"}, {"keys", "more"}, {""}}) {
    const ProgramResult result = runProgram(DEVKEYS_PROGRAM, arguments);

    EXPECT_EQ(result.code, 2);
    EXPECT_THAT(result.errors, HasSubstr("Usage: devkeys [--once] DIR"));
  }
}

}  // namespace
}  // namespace wzapp_test
