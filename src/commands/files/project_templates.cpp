/*
 * Holds the LaTeX starter documents for new projects as compile-time text and picks one by its
 * identifier. Each raw string begins right after its opening parenthesis, so the document class is
 * on the very first line, and runs until the `)tex"` delimiter. Whatever stands between them,
 * indentation and blank lines included, ends up in the text returned.
 */
#include "commands/files/project_templates.h"

namespace lumeno::files {
namespace {

// Plain ASCII with LF line ends; every line, the last included, ends with one.

constexpr std::string_view kArticle = R"tex(\documentclass{article}

\title{My Article}
\author{Author Name}
\date{\today}

\begin{document}

\maketitle

\section{Introduction}

Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris.

\section{Methods}

\section{Results}

\section{Conclusion}

\end{document}
)tex";

// The report class provides \chapter, which article lacks. LaTeX fills \tableofcontents from a
// file written by the previous run, so the contents show up only after a second compile.
constexpr std::string_view kReport = R"tex(\documentclass{report}

\title{My Report}
\author{Author Name}
\date{\today}

\begin{document}

\maketitle
\tableofcontents

\chapter{Introduction}

Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.

\section{Background}

\section{Objectives}

\chapter{Methodology}

\section{Approach}

\chapter{Results}

\chapter{Conclusion}

\end{document}
)tex";

// The \section commands stand between frames: they print nothing there themselves but supply the
// entries of the outline frame, which also needs a second compile.
constexpr std::string_view kPresentation = R"tex(\documentclass{beamer}

\title{My Presentation}
\author{Author Name}
\date{\today}

\begin{document}

\begin{frame}
  \titlepage
\end{frame}

\begin{frame}{Outline}
  \tableofcontents
\end{frame}

\section{Introduction}

\begin{frame}{Introduction}
  \begin{itemize}
    \item First point
    \item Second point
    \item Third point
  \end{itemize}
\end{frame}

\section{Main Content}

\begin{frame}{Main Content}
  Lorem ipsum dolor sit amet, consectetur adipiscing elit.
\end{frame}

\section{Conclusion}

\begin{frame}{Conclusion}
  \begin{itemize}
    \item Summary point one
    \item Summary point two
  \end{itemize}
\end{frame}

\end{document}
)tex";

// The letter class has no sectioning commands. \signature and \address come before the letter
// because \opening prints the address and \closing the signature.
constexpr std::string_view kLetter = R"tex(\documentclass{letter}

\signature{Your Name}
\address{Your Address \\ City, State ZIP}

\begin{document}

\begin{letter}{Recipient Name \\ Recipient Address \\ City, State ZIP}

\opening{Dear Recipient,}

Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris.

\closing{Sincerely,}

\end{letter}

\end{document}
)tex";

}  // namespace

// The views point at constants that live as long as the program, so callers may keep them. Case
// matters: "Article" gives nothing.
std::optional<std::string_view> project_template_text(std::string_view template_name) {
  if (template_name == "article") return kArticle;
  if (template_name == "report") return kReport;
  if (template_name == "presentation") return kPresentation;
  if (template_name == "letter") return kLetter;
  return std::nullopt;
}

}  // namespace lumeno::files
