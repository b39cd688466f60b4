export const scholarQa = {
  hello: 'Hi, {{userName}} Ask anything based on your own library.',
  thinking: 'Thinking...',
  thinkingTime: 'Thinking for {{time}} seconds',
  evidenceLabel: 'Evidence',
  evidenceSummary: 'Summary',
  evidenceReferences: 'References',
  sources: 'Sources',
  openFile: 'Open in PDF reader',
  sensitiveWordMessage: "Lumaro can't answer. Please rephrase your question and retry.",
  moderationTextError: "Lumaro can't answer. Please rephrase your question and retry.",
  tips: 'Lumaro can make mistakes, so double-check it',
  searchingEnd: 'Searched',
  readingEnd: 'Read',
  readinging: 'Reading',
  searchinging: 'Searching',
  knowledge: {
    library: 'Your Library',
    papers: 'Your Library ({{count}} papers with full text)',
    empty:
      "Your library is empty. Can't answer just yet. Visit <0>My Library</0> page to upload papers or add them from your search results",
  },
  searchPlaceholder: 'Type your question...',
  qaOutputContent: {
    document: 'Document',
    answer: 'Answer',
    noDoc: 'No matching papers found.<Summary>{{noDocContent}}</Summary>',
    noDocContent:
      "I couldn't find any papers related to your query in your library. Try using different keywords or uploading more papers to expand the library.",
    noAnswer: 'Insufficient information to answer.<Summary>{{noAnswerContent}}</Summary>',
    noAnswerContent:
      'The current papers do not contain a definitive answer to this question. Please try a more specific query or supplement the library with additional papers.',
  },
  emptyRound: 'Q&A results generation has stopped.',
  answerInterrupted: 'The answer stopped before it was finished. What arrived is shown; ask again for a complete answer.',
  controls: {
    openEvidencePanel: 'Open evidence panel',
    closeEvidencePanel: 'Close evidence panel',
    send: 'Send',
    stop: 'Stop answering',
    toggleThinking: 'Show or hide the thinking steps',
    closeTip: 'Close',
  },
};
