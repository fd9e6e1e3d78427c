/*
 * Checks how a server can tell, from the bytes received so far, whether a request is whole, needs
 * more or has to be handed over undecided. Each case begins a fresh framing with the header and a
 * body limit, then scans longer and longer prefixes of the same request and at last all of it. A
 * second test pins down which methods have a body at all.
 */
#include <gtest/gtest.h>

#include "http/RequestFraming.h"

namespace kelomira::testing {
namespace {

using camera::RequestFraming;
using Verdict = RequestFraming::Verdict;

// Only the blank line that ends the header is added here, so fields must bring a line end for each
// field.
std::string Header(const std::string& method, const std::string& fields = "") {
    return method + " /rpc HTTP/1.1\r\nHost: camera\r\n" + fields + "\r\n";
}

// Each request is fed a byte at a time: the verdict must stay NeedMore until the request is all there.
TEST(RequestFraming, ARequestIsWholeExactlyWhenItsFramingEnds) {
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    struct Case {
        const char* name;
        std::string header;
        std::string body;
        Verdict last;  // once all of body is there
    } cases[] = {
        {"no body", Header("POST"), "", Verdict::Whole},
        {"a GET's length is no body", Header("GET", "Content-Length: 5\r\n"), "", Verdict::Whole},
        {"a length", Header("POST", "content-length:  5 \r\n"), "hello", Verdict::Whole},
        {"the first of two lengths", Header("POST", "Content-Length: 2\r\nContent-Length: 9\r\n"), "hi",
         Verdict::Whole},
        {"a length over the limit", Header("POST", "Content-Length: 101\r\n"), "", Verdict::HandOver},
        {"chunks", Header("POST", chunked), "5\r\nhello\r\n3;name=value\r\nabc\r\n0\r\n\r\n", Verdict::Whole},
        {"chunks in any case of name and value", Header("PUT", "transfer-encoding: Chunked\r\n"),
         "2\r\nhi\r\n0\r\n\r\n", Verdict::Whole},
        {"chunks with a trailer", Header("POST", chunked), "2\r\nhi\r\n0\r\nX-Sum: 1\r\n\r\n",
         Verdict::Whole},
        {"chunks win over a length", Header("POST", chunked + "Content-Length: 100\r\n"),
         "1\r\nx\r\n0\r\n\r\n", Verdict::Whole},
        {"another coding is not chunked", Header("POST", "Transfer-Encoding: gzip, chunked\r\n"), "",
         Verdict::Whole},
        {"a chunk size that is no number", Header("POST", chunked), "zz\r\n", Verdict::HandOver},
        {"a chunk without its line end", Header("POST", chunked), "2\r\nhiXY", Verdict::HandOver},
        {"a chunk size line that never ends", Header("POST", chunked), std::string(1100, '1'),
         Verdict::HandOver},
        {"chunks over the limit", Header("POST", chunked), "40\r\n" + std::string(64, 'x') + "\r\n40\r\n",
         Verdict::HandOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestFraming framing;
        // The limit is 100 bytes of body. A length of 101 exceeds it at once; in the chunked case
        // 40 is hexadecimal for 64, so the first chunk fits and the second would make 128.
        framing.Begin(c.header, 100);
        const std::string request = c.header + c.body;
        // Scan gets the request from its first byte each time, not just the new byte. The loop
        // starts at the bare header and stops one byte short, so it does not run for an empty
        // body.
        for (std::size_t size = c.header.size(); size < request.size(); ++size) {
            const Verdict verdict = framing.Scan(std::string_view(request).substr(0, size));
            if (verdict != Verdict::NeedMore) {
                // Handing over early is fine, as a bad chunk size shows before its line ends.
                // Calling a request whole early is not, for the rest would be taken as the next
                // request.
                ASSERT_EQ(c.last, Verdict::HandOver) << "a whole request before its end, at " << size;
                ASSERT_EQ(verdict, Verdict::HandOver);
                break;
            }
        }
        // After an early hand-over this scans again, so the verdict has to hold as more bytes
        // come.
        EXPECT_EQ(framing.Scan(request), c.last);
    }
}

TEST(RequestFraming, OnlyTheMethodsHttplibReadsABodyForHaveOne) {
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE", "PRI"}) {
        EXPECT_TRUE(camera::MethodTakesBody(method)) << method;
    }
    // Methods are compared with their case, so "post" takes no body though "POST" does.
    for (const char* method : {"GET", "HEAD", "OPTIONS", "post", ""}) {
        EXPECT_FALSE(camera::MethodTakesBody(method)) << method;
    }
}

}  // namespace
}  // namespace kelomira::testing
