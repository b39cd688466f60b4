// The retired feed page: inside the workspace it leads straight on to the landing search.
import { useEffect } from 'react';
import { useNavigate } from 'react-router-dom';

export function Feeds() {
  const navigate = useNavigate();
  useEffect(() => navigate('/scholar-search'), [navigate]);
  return null;
}
