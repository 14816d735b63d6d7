/*
 * Answers a PDF request by carrying one heap-allocated job through a GTask. serve_pdf_request
 * checks the asking view and fills the job, read_on_worker computes the answer on a worker thread,
 * and finish sends it from the main context the task was created in. The two threads use the job
 * in turn, so it needs no lock.
 */
#include "shell/pdf_scheme_route.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "commands/pdf/pdf_route.h"
#include "shell/app_origin.h"
#include "shell/scheme_response.h"

namespace lumeno::shell {
namespace {

// What one request carries to the worker thread and back. The request is
// released on the window's thread (in `finish`), never on the worker.
struct PdfJob {
  WebKitURISchemeRequest* request;
  std::string query;
  pdf::PdfRequestHeaders headers;
  std::string policy;
  pdf::PdfRouteAnswer answer;
};

void read_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<PdfJob*>(data);
  job->answer = pdf::answer_pdf_request(job->query, job->headers);
  g_task_return_boolean(task, TRUE);
}

void finish(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<PdfJob*>(g_task_get_task_data(G_TASK(result)));
  pdf::PdfRouteAnswer& answer = job->answer;
  finish_scheme_request(job->request,
                        {answer.status, std::move(answer.content_type), std::move(answer.body), true,
                         std::move(answer.headers)},
                        job->policy);
  // The job has no destructor that drops this reference, so it must be dropped here, after the
  // response is finished.
  g_clear_object(&job->request);
}

bool asked_by_our_page(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* shown = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  return shown != nullptr && is_app_origin_uri(shown);
}

// A missing header and an empty one both come out as an empty string.
std::string header_of(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? value : "";
}

pdf::PdfRequestHeaders headers_of(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  return {header_of(headers, "Range"), header_of(headers, "If-Match")};
}

}  // namespace

void serve_pdf_request(WebKitURISchemeRequest* request, std::string content_security_policy) {
  if (!asked_by_our_page(request)) return fail_scheme_request(request, "Not asked by this application");
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto job = std::make_unique<PdfJob>(PdfJob{
      WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
      std::string(pdf::uri_query(uri != nullptr ? uri : "")), headers_of(request),
      std::move(content_security_policy), {}});
  GTask* task = g_task_new(nullptr, nullptr, &finish, nullptr);
  // From here the task owns the job and deletes it when the task itself is freed. The unref below
  // gives up only our own reference; the running task holds another until finish has been called.
  g_task_set_task_data(task, job.release(), [](gpointer data) { delete static_cast<PdfJob*>(data); });
  g_task_run_in_thread(task, &read_on_worker);
  g_object_unref(task);
}

}  // namespace lumeno::shell
