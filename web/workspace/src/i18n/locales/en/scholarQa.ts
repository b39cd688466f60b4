export const scholarQa = {
  moderationTextError: "Lumaro can't answer. Please rephrase your question and retry."
};
