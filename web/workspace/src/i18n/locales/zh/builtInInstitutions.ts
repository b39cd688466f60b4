// The Chinese names of the built-in institutions: the sign-in page shows them in every language.
export const builtInInstitutions = {
  northshore: '北岸理工大学',
  xichuan: '西川大学',
};
