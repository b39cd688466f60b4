export const scholarQa = {
  moderationTextError: 'Lumaro无法回答上述问题，请您修改问题后重试。'
};
